/*
 * Checks with_default_extension against a table of save paths, all with the default "md", and once
 * with an empty default. Each row pairs the path as chosen with the path expected back, and a
 * failure prints the chosen path.
 */
#include "gtk/file_dialogs.h"

#include <gtest/gtest.h>

namespace quillmere::gtk {
namespace {

// One row: the name as typed in the chooser and the name expected to be saved.
struct ExtensionCase {
    const char* chosen;
    const char* saved;
};

class DefaultExtensionTest : public testing::TestWithParam<ExtensionCase> {};

// Each row is run with "md" as the default extension.
TEST_P(DefaultExtensionTest, AddsTheExtensionOnlyToANameWithoutOne) {
    EXPECT_EQ(with_default_extension(GetParam().chosen, "md"), GetParam().saved) << "chosen: " << GetParam().chosen;
}

INSTANTIATE_TEST_SUITE_P(SaveNames, DefaultExtensionTest,
                         testing::Values(ExtensionCase{"/home/a/notes", "/home/a/notes.md"},
                                         ExtensionCase{"/home/a/notes.md", "/home/a/notes.md"},
                                         ExtensionCase{"/home/a/notes.txt", "/home/a/notes.txt"},
                                         ExtensionCase{"/home/a/notes.tar.gz", "/home/a/notes.tar.gz"},
                                         // A dot in a folder's name is no extension of the file.
                                         ExtensionCase{"/home/a.d/notes", "/home/a.d/notes.md"},
                                         // A leading dot starts a hidden name, not an extension.
                                         ExtensionCase{"/home/a/.notes", "/home/a/.notes.md"},
                                         ExtensionCase{"/home/a/notes.", "/home/a/notes.md"}));

// With an empty default, even a name with no extension comes back unchanged.
TEST(DefaultExtension, NoDefaultLeavesTheNameAsChosen) {
    EXPECT_EQ(with_default_extension("/home/a/notes", ""), "/home/a/notes");
}

}  // namespace
}  // namespace quillmere::gtk
