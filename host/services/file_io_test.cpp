// Whole-file writes: the old file stays whole until the new text is all on the disk.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/file_io.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string write(const fs::path& path, std::string_view text) {
    const auto failure = write_whole_file(path.string(), bytes_of(text), WriteOptions{});
    return failure ? failure->system_error : "written";
}

// The names in `folder` in order, each followed by a space.
std::string names_in(const fs::path& folder) {
    std::set<std::string> sorted;
    for (const auto& entry : fs::directory_iterator(folder)) sorted.insert(entry.path().filename().string());
    std::string names;
    for (const std::string& name : sorted) names += name + " ";
    return names;
}

unsigned permissions_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

class FileWrites : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quillmere-writes-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(FileWrites, KeepThePermissionsOfTheOldFile) {
    const fs::path document = folder_ / "notes.md";
    write_file(document, "old");
    ::chmod(document.c_str(), 0640);
    EXPECT_EQ(write(document, "new text"), "written");
    EXPECT_EQ(read_file(document), "new text");
    EXPECT_EQ(permissions_of(document), 0640u);

    const mode_t umask_before = ::umask(022);
    const fs::path fresh = folder_ / "fresh.md";
    EXPECT_EQ(write(fresh, "first"), "written");
    ::umask(umask_before);
    EXPECT_EQ(permissions_of(fresh), 0644u);
    EXPECT_EQ(names_in(folder_), "fresh.md notes.md ");
}

TEST_F(FileWrites, ReplaceTheTargetOfASymbolicLinkAndKeepTheLink) {
    fs::create_directories(folder_ / "real");
    const fs::path target = folder_ / "real" / "notes.md";
    write_file(target, "old");
    fs::create_symlink("real/notes.md", folder_ / "middle.md");
    fs::create_symlink(folder_ / "middle.md", folder_ / "link.md");
    EXPECT_EQ(write(folder_ / "link.md", "through two links"), "written");
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.md"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "middle.md"));
    EXPECT_EQ(read_file(target), "through two links");
    EXPECT_EQ(names_in(folder_ / "real"), "notes.md ");

    fs::create_symlink("real/later.md", folder_ / "dangling.md");
    EXPECT_EQ(write(folder_ / "dangling.md", "made at the target"), "written");
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.md"));
    EXPECT_EQ(read_file(folder_ / "real" / "later.md"), "made at the target");
}

TEST_F(FileWrites, OfWritesAtOnceOneWholeTextRemains) {
    const fs::path document = folder_ / "notes.md";
    // Long and short texts, each of a letter of its own, started together.
    std::vector<std::string> texts;
    for (char letter = 'a'; letter < 'a' + 8; ++letter) texts.emplace_back((letter - 'a') % 2 ? 16 : 1 << 20, letter);
    for (int round = 0; round < 20; ++round) {
        write_file(document, "old");
        std::atomic<int> ready{0};
        std::vector<std::string> answers(texts.size());
        std::vector<std::thread> writers;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            writers.emplace_back([&, i] {
                ++ready;
                while (ready < static_cast<int>(texts.size())) std::this_thread::yield();
                answers[i] = write(document, texts[i]);
            });
        }
        for (std::thread& writer : writers) writer.join();
        for (const std::string& answer : answers) EXPECT_EQ(answer, "written");
        const std::string left = read_file(document);
        EXPECT_TRUE(std::find(texts.begin(), texts.end(), left) != texts.end())
            << "round " << round << ": " << left.size() << " bytes, starting " << left.substr(0, 20);
        EXPECT_EQ(names_in(folder_), "notes.md ");
    }
}

// Runs `body` in a child process that is root of a user and mount namespace of its own; answers
// what `body` answers, or why no such namespace could be made.
struct NamespaceRun {
    bool ran;
    std::string text;
};

NamespaceRun in_own_namespace(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return {false, "no pipe"};
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const auto say = [&](const std::string& text, int status) {
            (void)!::write(channel[1], text.data(), text.size());
            ::_exit(status);
        };
        const auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return done;
        };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) say(std::string("unshare: ") + std::strerror(errno), 2);
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            say("the user namespace takes no id map", 2);
        }
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            say(std::string("mount: ") + std::strerror(errno), 2);
        }
        say(body(), 0);
    }
    ::close(channel[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

TEST_F(FileWrites, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path small = folder_ / "small";
    fs::create_directories(small);
    const fs::path document = small / "notes.md";
    const std::string old_text(8 << 10, 'o');
    const NamespaceRun run = in_own_namespace([&]() -> std::string {
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return std::string("cannot mount a small file system: ") + std::strerror(errno);
        }
        write_file(document, old_text);
        const std::string answer = write(document, std::string(256 << 10, 'n'));
        return answer + " | old text " + (read_file(document) == old_text ? "whole" : "damaged") + " | " +
               names_in(small);
    });
    if (!run.ran) GTEST_SKIP() << "needs a user and mount namespace of its own: " << run.text;
    EXPECT_EQ(run.text, "No space left on device (os error 28) | old text whole | notes.md ");
}

}  // namespace
}  // namespace quillmere
