// Whole-file reads take regular files of a bounded size alone: pipes and devices are refused at once,
// and a file that is, or turns out while read to be, larger than the bound is refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "services/file_io.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// "<step>:<error>", or "bytes:<count>" for a read that succeeded.
std::string outcome(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const auto failure = read_whole_file(path, bytes);
    if (!failure) return "bytes:" + std::to_string(bytes.size());
    const char* step = failure->step == FileFailure::Step::Open ? "open" : failure->step == FileFailure::Step::Read ? "read" : "write";
    return std::string(step) + ":" + failure->system_error;
}

class FileReads : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quillmere-reads-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A file of `size` bytes that takes no room on the disk.
    fs::path sparse_file(const std::string& name, std::uintmax_t size) const {
        const fs::path path = folder_ / name;
        std::ofstream{path};
        fs::resize_file(path, size);
        return path;
    }

    fs::path folder_;
};

TEST_F(FileReads, OnlyRegularFilesOfBoundedSizeAreRead) {
    std::ofstream(folder_ / "plain.md") << "hello";
    fs::create_symlink("/dev/zero", folder_ / "zero.md");
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {(folder_ / "plain.md").string(), "bytes:5"},
        {sparse_file("empty.md", 0).string(), "bytes:0"},
        {"/dev/zero", "open:not a regular file"},
        {"/dev/null", "open:not a regular file"},
        {(folder_ / "zero.md").string(), "open:not a regular file"},
        {sparse_file("huge.md", 10ull << 30).string(), "read:the file is larger than 256 MiB"},
        {sparse_file("just-over.md", kMaxReadBytes + 1).string(), "read:the file is larger than 256 MiB"},
        // A file whose size says nothing: the process's page map claims none and holds far more.
        {"/proc/self/pagemap", "read:the file is larger than 256 MiB"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(outcome(path), expected) << "reading " << path;
}

// A pipe without a writer would hold the read until one came.
TEST_F(FileReads, APipeIsRefusedWithoutWaitingForAWriter) {
    const fs::path pipe = folder_ / "pipe.md";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] { return outcome(pipe.string()); });
    if (read.wait_for(30s) != std::future_status::ready) {
        std::ofstream release(pipe);  // lets a read that waits for a writer end
        FAIL() << "the read of a pipe waited for a writer";
    }
    EXPECT_EQ(read.get(), "open:not a regular file");
}

}  // namespace
}  // namespace quillmere
