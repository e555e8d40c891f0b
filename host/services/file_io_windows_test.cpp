// Saving on Windows: the system's replace puts the new text in the old file's place, which keeps the
// file's attributes, and no temporary stays beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "services/file_io.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// The whole file as bytes, with no newline translation; a file that cannot be opened reads as
// empty.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder's file names, sorted and each followed by a space, so the listing does not depend on
// the order of iteration: a folder holding "b" and "a" gives "a b ", and one holding only the
// document gives "notes.md ".
std::string names_in(const fs::path& folder) {
    std::set<std::string> sorted;
    for (const auto& entry : fs::directory_iterator(folder)) sorted.insert(entry.path().filename().string());
    std::string names;
    for (const std::string& name : sorted) names += name + " ";
    return names;
}

struct Save {
    const char* case_name;
    bool exists;          // a file is there to be replaced
    DWORD attributes;     // the old file's attributes
    bool relative;        // the path is relative to the working folder
};

// Lets the test framework print a row by its case name.
void PrintTo(const Save& row, std::ostream* out) { *out << row.case_name; }

class WindowsSaves : public testing::TestWithParam<Save> {
protected:
    // A folder for each process and case, cleared of leftovers, made the working folder so that
    // the relative path "notes.md" names the document inside it.
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("quillmere-saves-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                               GetParam().case_name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    // The working folder is restored first, since the process cannot remove the folder it stands
    // in. The document's attributes are also reset to normal before the removal.
    void TearDown() override {
        fs::current_path(previous_);
        ::SetFileAttributesW((folder_ / "notes.md").c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path previous_;
};

// An existing document gets the row's attributes before the save; the save then must bring in the
// new text, keep the attributes and leave no temporary beside the document.
TEST_P(WindowsSaves, ReplaceTheTextAndKeepTheAttributes) {
    const Save& row = GetParam();
    const fs::path document = folder_ / "notes.md";
    if (row.exists) {
        std::ofstream(document, std::ios::binary) << "old text";
        ASSERT_TRUE(::SetFileAttributesW(document.c_str(), row.attributes));
    }
    const std::string path = row.relative ? std::string("notes.md") : document.string();
    const std::string text = "new text";
    const auto failed = write_whole_file(
        path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, WriteOptions{});
    ASSERT_FALSE(failed) << path << ": " << failed->system_error;
    EXPECT_EQ(read_file(document), text);
    // Only the hidden and system bits are compared; the archive bit is not. For the new file,
    // whose row holds 0, neither bit may be set.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    EXPECT_EQ(::GetFileAttributesW(document.c_str()) & kept, row.attributes & kept) << path;
    EXPECT_EQ(names_in(folder_), "notes.md ");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsSaves,
    testing::Values(Save{"HiddenFile", true, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false},
                    Save{"HiddenSystemFileByARelativePath", true, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
                    Save{"PlainFileByARelativePath", true, FILE_ATTRIBUTE_ARCHIVE, true},
                    Save{"NewFile", false, 0, false}),
    [](const testing::TestParamInfo<Save>& info) { return std::string(info.param.case_name); });

// The id of a process that has ended.
DWORD ended_process() {
    // A writable array, since CreateProcessW may change the command line it is given.
    wchar_t command[] = L"cmd.exe /c exit";
    STARTUPINFOW startup{.cb = sizeof(STARTUPINFOW)};
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
        // 0 tells the test that no process could be started.
        return 0;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The wait above has let the process end, so the id names a process that no longer runs.
    return process.dwProcessId;
}

// Three temporaries are left: numbers 0 and 1 of the ended process and number 9 of this process;
// number 1 is then held open.
TEST(WindowsTemporaries, ASaveRemovesThoseOfEndedProcessesOnly) {
    const fs::path folder = fs::temp_directory_path() / ("quillmere-stale-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const DWORD ended = ended_process();
    ASSERT_NE(ended, 0u) << "cannot start cmd.exe";
    const auto name = [](DWORD process, int number) {
        return ".quillmere-save-" + std::to_string(process) + "-" + std::to_string(number) + ".tmp";
    };
    for (const std::string& left : {name(ended, 0), name(ended, 1), name(::GetCurrentProcessId(), 9)}) {
        std::ofstream(folder / left) << "left";
    }
    // One that a process holds open (from another session, say) stays.
    const HANDLE held = ::CreateFileW((folder / name(ended, 1)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    std::ofstream(folder / "notes.md") << "old";
    const std::string text = "new";
    // The save of notes.md is what removes stale temporaries in its folder.
    const auto failed = write_whole_file((folder / "notes.md").string(),
                                         {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, WriteOptions{});
    ::CloseHandle(held);
    EXPECT_FALSE(failed) << failed->system_error;
    // Only the ended process's unheld temporary, number 0, is gone.
    EXPECT_EQ(names_in(folder), name(ended, 1) + " " + name(::GetCurrentProcessId(), 9) + " notes.md ")
        << "ended process " << ended;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quillmere
