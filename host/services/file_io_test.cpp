// Whole-file writes: the old file stays whole until the new text is all on the disk, a saved file keeps
// what it was (owner, mode, attributes, links), and no save leaves its temporary behind for good.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
#include "services/writes_in_flight.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Reads every byte in binary mode through a stream iterator, so the text comes back exactly as
// stored, with no newline translation.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes and truncates with a plain stream, not through write_whole_file, so each test sets up its
// old file without the code under test.
void write_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Views the characters as bytes without copying them; the span is only valid while `text` lives.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Turns write_whole_file's result into one string: "written" when it returns no failure, else the
// failure's system_error text, for example "No space left on device (os error 28)", so each test
// compares a single value.
std::string write(const fs::path& path, std::string_view text) {
    const auto failure = write_whole_file(path.string(), bytes_of(text), WriteOptions{});
    return failure ? failure->system_error : "written";
}

// The names in order, each followed by a space.
std::string listing(const std::set<std::string>& sorted) {
    // The set's order makes the text independent of the order the names were added; an empty set
    // gives an empty string.
    std::string names;
    for (const std::string& name : sorted) names += name + " ";
    return names;
}

// The names in `folder` in order, each followed by a space.
std::string names_in(const fs::path& folder) {
    std::set<std::string> sorted;
    // Dot-prefixed names such as the save temporaries are listed too, which is how the tests see a
    // temporary left behind.
    for (const auto& entry : fs::directory_iterator(folder)) sorted.insert(entry.path().filename().string());
    return listing(sorted);
}

unsigned permissions_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // The 07777 mask keeps the permission bits plus setuid, setgid and sticky and drops the file
    // type; lstat reports a symbolic link's own mode, not its target's.
    return status.st_mode & 07777;
}

class FileWrites : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep parallel test processes and different tests out
        // of each other's folders; remove_all first clears what an earlier run left.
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
    // The old file was 0640, so a save must carry that mode over rather than take the mode a new
    // file would get.
    EXPECT_EQ(write(document, "new text"), "written");
    EXPECT_EQ(read_file(document), "new text");
    EXPECT_EQ(permissions_of(document), 0640u);

    // A fixed umask makes the new file's mode predictable: 0644 is 0666 with the 022 bits cleared.
    const mode_t umask_before = ::umask(022);
    const fs::path fresh = folder_ / "fresh.md";
    EXPECT_EQ(write(fresh, "first"), "written");
    ::umask(umask_before);
    EXPECT_EQ(permissions_of(fresh), 0644u);
    // Only the two documents remain: neither save left a temporary beside them.
    EXPECT_EQ(names_in(folder_), "fresh.md notes.md ");
}

TEST_F(FileWrites, ReplaceTheTargetOfASymbolicLinkAndKeepTheLink) {
    fs::create_directories(folder_ / "real");
    const fs::path target = folder_ / "real" / "notes.md";
    write_file(target, "old");
    // The middle link's target is relative, so it resolves against the folder that holds the link.
    fs::create_symlink("real/notes.md", folder_ / "middle.md");
    fs::create_symlink(folder_ / "middle.md", folder_ / "link.md");
    EXPECT_EQ(write(folder_ / "link.md", "through two links"), "written");
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.md"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "middle.md"));
    EXPECT_EQ(read_file(target), "through two links");
    // The new text reached the final target, and nothing else was left in the target's folder.
    EXPECT_EQ(names_in(folder_ / "real"), "notes.md ");

    // The link points at a file that does not exist yet; the write must create real/later.md and
    // leave the link itself in place.
    fs::create_symlink("real/later.md", folder_ / "dangling.md");
    EXPECT_EQ(write(folder_ / "dangling.md", "made at the target"), "written");
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.md"));
    EXPECT_EQ(read_file(folder_ / "real" / "later.md"), "made at the target");
}

TEST_F(FileWrites, OfWritesAtOnceOneWholeTextRemains) {
    const fs::path document = folder_ / "notes.md";
    // Long and short texts, each of a letter of its own, started together.
    std::vector<std::string> texts;
    // Eight texts, each one letter repeated: a, c, e and g are 1 MiB (1 << 20 bytes) and b, d, f
    // and h are 16 bytes, so long and short writes overlap.
    for (char letter = 'a'; letter < 'a' + 8; ++letter) texts.emplace_back((letter - 'a') % 2 ? 16 : 1 << 20, letter);
    // Twenty rounds raise the odds that the writes really interleave.
    for (int round = 0; round < 20; ++round) {
        write_file(document, "old");
        std::atomic<int> ready{0};
        std::vector<std::string> answers(texts.size());
        std::vector<std::thread> writers;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            writers.emplace_back([&, i] {
                // A start barrier: each thread spins until all eight have counted themselves in,
                // so the writes begin close together.
                ++ready;
                while (ready < static_cast<int>(texts.size())) std::this_thread::yield();
                // Each thread fills only its own slot, so the answers need no lock.
                answers[i] = write(document, texts[i]);
            });
        }
        for (std::thread& writer : writers) writer.join();
        for (const std::string& answer : answers) EXPECT_EQ(answer, "written");
        const std::string left = read_file(document);
        // The file must equal one of the texts exactly; a mix of two texts or a cut-off text fails
        // here.
        EXPECT_TRUE(std::find(texts.begin(), texts.end(), left) != texts.end())
            << "round " << round << ": " << left.size() << " bytes, starting " << left.substr(0, 20);
        // No temporary of any of the eight writes is left behind.
        EXPECT_EQ(names_in(folder_), "notes.md ");
    }
}

// What a child process answered: `ran` is false when `prepare` could not make the child's setting, and
// `text` then says why.
struct ChildRun {
    bool ran;
    std::string text;
};

// Runs `body` in a child process once `prepare` (which answers an error text, or nothing) has set it up.
ChildRun in_child(const std::function<std::optional<std::string>()>& prepare, const std::function<std::string()>& body) {
    // The pipe carries the child's answer text back to the parent.
    int channel[2];
    if (::pipe(channel) != 0) return {false, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // `_exit` ends the child at once, without running exit handlers or flushing stdio buffers
        // inherited from the test process.
        const auto say = [&](const std::string& text, int status) {
            (void)!::write(channel[1], text.data(), text.size());
            ::_exit(status);
        };
        // Status 2 marks a refused preparation, so the parent reports `ran` false and passes on
        // the reason as the text.
        if (const auto refused = prepare()) say(*refused, 2);
        say(body(), 0);
    }
    ::close(channel[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // `ran` is true only when the child exited normally with status 0; a child killed by a signal
    // gives false with whatever text arrived.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

// Makes the calling process root of a user and mount namespace of its own.
std::optional<std::string> enter_own_namespace() {
    // The ids are read before unshare, because inside the new user namespace they show as unmapped
    // until the maps are written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const auto put = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY);
        // Counts as done only when the whole text went out in one write.
        const bool done = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return done;
    };
    // Both namespaces in one call: the new user namespace supplies the rights the new mount
    // namespace needs.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // An unprivileged process may write gid_map only after setgroups has been denied, so this step
    // must come before the group map.
    put("/proc/self/setgroups", "deny");
    // Maps id 0 inside to the caller's id outside, one id long; for uid 1000 the text is "0 1000
    // 1".
    if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return std::string("the user namespace takes no id map");
    }
    // Recursive private propagation keeps mounts made in the child, such as the small tmpfs, from
    // reaching the parent's mount namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return std::string("mount: ") + std::strerror(errno);
    return std::nullopt;
}

TEST_F(FileWrites, AWriteThatFailsHalfwayLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path small = folder_ / "small";
    fs::create_directories(small);
    const fs::path document = small / "notes.md";
    // 8 KiB of old text fits in the 64 KiB file system; the 256 KiB new text cannot, so the save
    // runs out of space partway through.
    const std::string old_text(8 << 10, 'o');
    const ChildRun run = in_child(enter_own_namespace, [&]() -> std::string {
        // The tmpfs hides the folder's real contents, and only inside the child's namespace.
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return std::string("cannot mount a small file system: ") + std::strerror(errno);
        }
        write_file(document, old_text);
        const std::string answer = write(document, std::string(256 << 10, 'n'));
        return answer + " | old text " + (read_file(document) == old_text ? "whole" : "damaged") + " | " +
               names_in(small);
    });
    if (!run.ran) GTEST_SKIP() << "needs a user and mount namespace of its own: " << run.text;
    // The save reports the lack of space, the old text is unchanged, and no temporary is left in
    // the full file system.
    EXPECT_EQ(run.text, "No space left on device (os error 28) | old text whole | notes.md ");
}


TEST_F(FileWrites, ANewFileGetsOnlyPermissionBitsLessTheUmask) {
    struct Case {
        const char* name;
        WriteOptions options;
        unsigned expected;
    };
    const Case cases[] = {
        {"created.md", {.mode = 07777}, 0755},
        {"created-new.md", {.create_new = true, .mode = 07777}, 0755},
        {"appended.md", {.append = true, .mode = 04640}, 0640},
        {"private.md", {.mode = 0600}, 0600},
    };
    // A fixed umask keeps the expected modes independent of the environment the tests run in.
    const mode_t umask_before = ::umask(022);
    for (const Case& row : cases) {
        const auto failed = write_whole_file((folder_ / row.name).string(), bytes_of("text"), row.options);
        EXPECT_FALSE(failed) << row.name << ": " << failed->system_error;
        EXPECT_EQ(permissions_of(folder_ / row.name), row.expected) << row.name << " with mode 0" << std::oct << row.options.mode;
    }
    ::umask(umask_before);
}

// A process of another user: supplementary groups, group, then user (which drops root's rights).
std::function<std::optional<std::string>()> become(uid_t uid, gid_t gid, std::vector<gid_t> groups) {
    return [=]() -> std::optional<std::string> {
        // setgroups and setresgid need privilege, so they come before setresuid, which gives it
        // up; in the other order the group changes would fail.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
            return std::string("cannot take another user id: ") + std::strerror(errno);
        }
        return std::nullopt;
    };
}

// The owner, group and mode of a file as "uid:gid 0mode".
std::string identity_of(const fs::path& path) {
    struct stat status {};
    // A missing file gives "missing" instead of an error, so the comparison itself shows it.
    if (::lstat(path.c_str(), &status) != 0) return "missing";
    char text[64];
    // For owner 1000, group 1000 and mode 02775 the text is "1000:1000 02775".
    std::snprintf(text, sizeof text, "%u:%u 0%o", status.st_uid, status.st_gid, status.st_mode & 07777);
    return text;
}

// A file of one owner, group and mode in a folder of a given mode, saved by another process's user.
struct OwnedFile {
    const char* case_name;
    mode_t folder_mode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    // The saver fields are the ids the child process takes before saving.
    uid_t saver;
    gid_t saver_group;
    std::vector<gid_t> saver_groups;
    // When set, the test adds a second name, linked.md, before the save and expects it to survive.
    bool hard_linked = false;
};

// gtest finds this through argument lookup and prints only the case name instead of the struct's
// raw bytes.
void PrintTo(const OwnedFile& row, std::ostream* out) { *out << row.case_name; }

class SavesByOtherUsers : public FileWrites, public testing::WithParamInterface<OwnedFile> {};

TEST_P(SavesByOtherUsers, KeepTheFileAsItWas) {
    // Root is needed both to chown the file to other owners and to let the child take the saver's
    // ids.
    if (::geteuid() != 0) GTEST_SKIP() << "saving as other users needs root, to take their ids";
    const OwnedFile& row = GetParam();
    const fs::path document = folder_ / "notes.md";
    write_file(document, "old text");
    ASSERT_EQ(::chown(document.c_str(), row.owner, row.group), 0);
    ASSERT_EQ(::chmod(document.c_str(), row.mode), 0);
    // The folder's mode is set after the file is prepared; 01777 makes it sticky.
    ASSERT_EQ(::chmod(folder_.c_str(), row.folder_mode), 0);
    if (row.hard_linked) fs::create_hard_link(document, folder_ / "linked.md");
    // The identity is captured after every change, so it is exactly what the save must keep.
    const std::string before = identity_of(document);

    // The save runs in a child that holds the saver's ids, so the test process itself stays root.
    const ChildRun run = in_child(become(row.saver, row.saver_group, row.saver_groups), [&] { return write(document, "new text"); });
    ASSERT_TRUE(run.ran) << run.text;
    EXPECT_EQ(run.text, "written");
    EXPECT_EQ(read_file(document), "new text");
    // Owner, group and mode are unchanged, including the setuid and setgid bits in the 06755 and
    // 02775 cases.
    EXPECT_EQ(identity_of(document), before) << "saved by " << row.saver << ":" << row.saver_group;
    EXPECT_EQ(names_in(folder_), row.hard_linked ? "linked.md notes.md " : "notes.md ");
}

// Cases: saver 65534 with group 100 among its supplementary groups saves a 0660 file of root and
// group 100; 1002 saves 1001's 0666 file in a sticky 01777 folder; root saves 1000's 06755 file;
// owner 1000 saves its 02775 file, once plainly and once with a hard link.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavesByOtherUsers,
    testing::Values(OwnedFile{"MemberOfTheFilesGroup", 0777, 0, 100, 0660, 65534, 65534, {100}},
                    OwnedFile{"AnotherUsersFileInAStickyFolder", 01777, 1001, 1001, 0666, 1002, 1002, {}},
                    OwnedFile{"RootKeepsSetuidAndSetgidOfAnotherOwner", 0755, 1000, 1000, 06755, 0, 0, {}},
                    OwnedFile{"OwnerKeepsSetgid", 0777, 1000, 1000, 02775, 1000, 1000, {}},
                    OwnedFile{"OwnerKeepsSetgidOfAHardLinkedFile", 0777, 1000, 1000, 02775, 1000, 1000, {}, true}),
    [](const testing::TestParamInfo<OwnedFile>& info) { return std::string(info.param.case_name); });

// A POSIX access list in its extended-attribute form: owner rw, user 1000 rw, group r, mask rw, others r.
std::string access_list_granting_user_1000() {
    // Each entry is 8 bytes, a 2-byte tag, 2-byte permission bits and a 4-byte id, copied in host
    // byte order.
    const auto entry = [](std::uint16_t tag, std::uint16_t permissions, std::uint32_t id) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &tag, 2);
        std::memcpy(bytes.data() + 2, &permissions, 2);
        std::memcpy(bytes.data() + 4, &id, 4);
        return bytes;
    };
    // The list opens with a 4-byte version, 2; entries that name no user carry kNoId.
    constexpr std::uint32_t kVersion = 2, kNoId = 0xffffffff;
    std::string list(reinterpret_cast<const char*>(&kVersion), 4);
    // The header plus five entries: 4 + 5 × 8 = 44 bytes.
    return list + entry(0x01, 6, kNoId) + entry(0x02, 6, 1000) + entry(0x04, 4, kNoId) + entry(0x10, 6, kNoId) +
           entry(0x20, 4, kNoId);
}

std::string attribute_of(const fs::path& path, const char* name) {
    char value[256];
    // Reads the attribute of a symbolic link itself, not of its target, into a 256-byte buffer.
    const ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
    // On failure the text is "none: " plus the errno message, so a lost attribute shows why in the
    // failure output.
    return size < 0 ? std::string("none: ") + std::strerror(errno) : std::string(value, static_cast<std::size_t>(size));
}

TEST_F(FileWrites, KeepExtendedAttributesAndAccessLists) {
    const fs::path document = folder_ / "notes.md";
    write_file(document, "old text");
    // 11 is the length of "field notes" without a terminator; a file system that refuses user
    // attributes skips the test.
    if (::lsetxattr(document.c_str(), "user.origin", "field notes", 11, 0) != 0) {
        GTEST_SKIP() << "the file system of " << folder_ << " takes no user attributes: " << std::strerror(errno);
    }
    const std::string access_list = access_list_granting_user_1000();
    // The access list may be refused on its own; then only the user attribute is checked after the
    // save.
    const bool lists = ::lsetxattr(document.c_str(), "system.posix_acl_access", access_list.data(), access_list.size(), 0) == 0;
    const std::string before = identity_of(document);

    EXPECT_EQ(write(document, "new text"), "written");
    EXPECT_EQ(read_file(document), "new text");
    EXPECT_EQ(attribute_of(document, "user.origin"), "field notes");
    if (lists) {
        EXPECT_EQ(attribute_of(document, "system.posix_acl_access"), access_list);
    }
    // The save also kept owner, group and mode.
    EXPECT_EQ(identity_of(document), before);
    EXPECT_EQ(names_in(folder_), "notes.md ");
}

TEST_F(FileWrites, EveryHardLinkSeesTheNewText) {
    const fs::path document = folder_ / "notes.md";
    // The old text is longer than the new one, so any stale tail of old bytes would show in either
    // name.
    write_file(document, "old text, a little longer than the new");
    fs::create_hard_link(document, folder_ / "linked.md");
    EXPECT_EQ(write(document, "new text"), "written");
    EXPECT_EQ(read_file(document), "new text");
    EXPECT_EQ(read_file(folder_ / "linked.md"), "new text");
    // Two links means both names still share one file, rather than one of them now naming a new
    // file.
    EXPECT_EQ(fs::hard_link_count(document), 2u);
    EXPECT_EQ(names_in(folder_), "linked.md notes.md ");
}

// A child process that runs until `release` is called.
class LiveProcess {
public:
    // Two pipes: `ready` tells the parent that `first` has run, and `hold_` keeps the child alive
    // until the parent closes its write end.
    explicit LiveProcess(const std::function<void()>& first = [] {}) {
        int ready[2];
        (void)!::pipe(ready);
        (void)!::pipe(hold_);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(hold_[1]);
            // `first` runs before the ready byte is sent, so its effect, such as a held lock, is
            // in place when the constructor returns.
            first();
            (void)!::write(ready[1], "r", 1);
            char byte;
            (void)!::read(hold_[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold_[0]);
        char byte;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
    }
    // Releasing in the destructor means the child never outlives the object.
    ~LiveProcess() { release(); }
    pid_t pid() const { return pid_; }
    void release() {
        // A pid of -1 marks a process already released, so a second release does nothing.
        if (pid_ <= 0) return;
        ::close(hold_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    int hold_[2];
    pid_t pid_;
};

std::string temporary_name(pid_t pid, int number) {
    // For pid 4321 and number 7 the name is ".quillmere-save-4321-7.tmp".
    return ".quillmere-save-" + std::to_string(pid) + "-" + std::to_string(number) + ".tmp";
}

TEST_F(FileWrites, ASaveRemovesTheTemporariesOfEndedProcessesOnly) {
    // Started and reaped at once, so its process id belongs to an ended process.
    LiveProcess ended;
    const pid_t ended_pid = ended.pid();
    ended.release();
    LiveProcess live;
    // A process that sees other process ids (another namespace) holds its temporary open and locked.
    const fs::path locked = folder_ / temporary_name(ended_pid, 7);
    write_file(locked, "locked");
    // The holder opens and locks the temporary named after the ended process, then stays alive, so
    // the lock is held through the save.
    LiveProcess holder([&] {
        const int fd = ::open(locked.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
    });
    // Temporaries of the ended process (0 and 12), of a live process, of this process (999), and
    // one name with no process id.
    const std::string names[] = {temporary_name(ended_pid, 0), temporary_name(ended_pid, 12), temporary_name(live.pid(), 0),
                                 temporary_name(::getpid(), 999), ".quillmere-save-notes.tmp"};
    for (const std::string& name : names) write_file(folder_ / name, "left");
    write_file(folder_ / "notes.md", "old");

    EXPECT_EQ(write(folder_ / "notes.md", "new"), "written");
    // Only the ended process's unlocked temporaries, 0 and 12, are gone; the locked one, the live
    // process's, this process's and the name without a process id stay.
    EXPECT_EQ(names_in(folder_), listing({temporary_name(live.pid(), 0), temporary_name(ended_pid, 7),
                                          temporary_name(::getpid(), 999), ".quillmere-save-notes.tmp", "notes.md"}))
        << "ended process " << ended_pid << ", live process " << live.pid();
}

// Waits, bounded, until `done` holds, looking again whenever something in `folder` changes.
bool wait_in_folder(const fs::path& folder, const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    // The watch is in place before `done` is first checked, so a change between the check and the
    // poll is not missed.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool reached = done();
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        pollfd events{watch, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Polls for the time left but at least 1 ms, so a remainder of zero or below never becomes
        // 0 (return at once) or -1 (wait forever).
        if (::poll(&events, 1, static_cast<int>(std::max<long long>(left.count(), 1))) > 0) {
            char buffer[4096];
            (void)!::read(watch, buffer, sizeof buffer);
        }
        reached = done();
    }
    ::close(watch);
    return reached;
}

// The temporaries in `folder` whose size is `size`.
std::vector<fs::path> temporaries_of_size(const fs::path& folder, std::uintmax_t size) {
    std::vector<fs::path> found;
    std::error_code error;
    // The error_code overloads keep a file that vanishes mid-scan, because a save renamed or
    // removed it, from throwing; an unreadable size is skipped.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(".quillmere-save-") && fs::file_size(entry.path(), error) == size && !error) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class KilledSaves : public FileWrites, public testing::WithParamInterface<bool> {};

// Each save is killed once its new text is all in the temporary, so that the kill lands while the
// temporary is flushed, renamed or copied in place. One whole text is on the disk after every kill,
// and the next save removes what the killed one left.
TEST_P(KilledSaves, NeverLoseBothTextsAndTheNextSaveRemovesTheTemporary) {
    // With a hard link the save cannot rename over the file, so the text is copied in place.
    const bool hard_linked = GetParam();  // then the text is copied in place
    const fs::path document = folder_ / "notes.md";
    // 8 MiB old and 16 MiB new: the different sizes tell which text a file holds.
    const std::string old_text(8 << 20, 'o');
    const std::string new_text(16 << 20, 'n');
    for (int round = 0; round < 4; ++round) {
        write_file(document, old_text);
        // The link is made in the first round and kept through the later ones.
        if (hard_linked && !fs::exists(folder_ / "linked.md")) fs::create_hard_link(document, folder_ / "linked.md");
        const pid_t saver = ::fork();
        if (saver == 0) ::_exit(write(document, new_text) == "written" ? 0 : 1);
        // Waits until a temporary holds the full new size or the document already has it, then
        // kills the saver at once.
        const bool seen = wait_in_folder(folder_, [&] {
            return !temporaries_of_size(folder_, new_text.size()).empty() || fs::file_size(document) == new_text.size();
        });
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        ASSERT_TRUE(seen) << "round " << round << ": the save never got its text into a temporary";
        const std::string left = read_file(document);
        // Acceptable outcomes: the old text whole, the new text whole, or a document partly
        // changed while a leftover temporary still holds the whole new text.
        const bool whole = left == old_text || left == new_text ||
                           std::ranges::any_of(temporaries_of_size(folder_, new_text.size()),
                                               [&](const fs::path& temporary) { return read_file(temporary) == new_text; });
        EXPECT_TRUE(whole) << "round " << round << ": the file holds " << left.size() << " bytes and no temporary the new text";

        // The killed process has ended, so the next save must remove its temporary and leave only
        // the documents.
        EXPECT_EQ(write(document, "after"), "written");
        EXPECT_EQ(names_in(folder_), hard_linked ? "linked.md notes.md " : "notes.md ") << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledSaves, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "CopiedInPlace" : "Renamed"; });

std::optional<std::string> nothing_to_prepare() { return std::nullopt; }

TEST(WritesInFlight, TheirEndWaitsForEveryWriteUnderWayAndAdmitsNoNewOne) {
    // In a child: the end of the writes holds for the whole process.
    const ChildRun run = in_child(nothing_to_prepare, [] {
        // The held marker counts as a write under way; the optional lets it be released midway
        // through.
        auto held = std::make_optional<WriteInFlight>();
        // end_writes answers how many writes are under way, here the one held.
        const int under_way = end_writes();
        // With the write still held, a short wait must time out.
        const bool ended_while_held = wait_for_writes(std::chrono::milliseconds(100));
        held.reset();
        const bool ended = wait_for_writes(std::chrono::seconds(60));
        // A marker made after the end must not be admitted.
        const WriteInFlight later;
        return std::to_string(under_way) + " under way | " + (ended_while_held ? "ended while held" : "waits while held") +
               " | " + (ended ? "ended once released" : "never ended") + " | " +
               (later.admitted() ? "admitted later" : "refused later") + " | " + std::to_string(end_writes()) + " under way";
    });
    ASSERT_TRUE(run.ran) << run.text;
    EXPECT_EQ(run.text, "1 under way | waits while held | ended once released | refused later | 0 under way");
}

TEST_F(FileWrites, TheEndOfTheWritesLetsASaveUnderWayFinishAndRefusesLaterOnes) {
    const fs::path document = folder_ / "notes.md";
    // 32 MiB keeps the save under way while end_writes is called.
    const std::string new_text(32 << 20, 'n');
    write_file(document, "old");
    const ChildRun run = in_child(nothing_to_prepare, [&] {
        std::atomic<bool> finished{false};
        std::string answer;
        std::thread saver([&] {
            answer = write(document, new_text);
            finished = true;
        });
        // Waits until the save has finished or its temporary has appeared beside the document.
        wait_in_folder(folder_, [&] { return finished || names_in(folder_) != "notes.md "; });
        end_writes();
        const bool ended = wait_for_writes(std::chrono::seconds(60));
        // Looked at before the saver is joined: the end of the writes itself waited for the save.
        const bool saved = names_in(folder_) == "notes.md " && read_file(document) == new_text;
        saver.join();
        return std::string(ended ? "ended" : "not ended") + " | " + (saved ? "saved" : "not saved yet") + " | " +
               answer + " | " + write(document, "later");
    });
    ASSERT_TRUE(run.ran) << run.text;
    EXPECT_EQ(run.text, "ended | saved | written | Operation canceled (os error 125)");
    // The parent sees the child's finished save: the file holds the whole new text.
    EXPECT_TRUE(read_file(document) == new_text) << "the file holds " << read_file(document).size() << " bytes";
    EXPECT_EQ(names_in(folder_), "notes.md ");
}

}  // namespace
}  // namespace quillmere
