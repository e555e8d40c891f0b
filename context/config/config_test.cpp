/*
 * Checks the compiled-in configuration. It tests semantic-version parsing and round-tripping over
 * a case table, the main window's values over the shell defaults, the record's identity and single
 * window, and that one call builds a context whose parts agree.
 */
#include <gtest/gtest.h>

#include "application_context.h"
#include "config/config_record.h"
#include "config/semantic_version.h"

namespace quillmere {
namespace {

struct VersionCase {
    const char* text;
    std::optional<SemanticVersion> expected;
};

// The rejected cases include leading zeros in numeric parts and numeric pre-release identifiers,
// empty identifiers, an underscore, a missing or extra part, surrounding spaces, and a major part
// of 2^64, one past the largest accepted value of 2^64−1.
const VersionCase kVersionCases[] = {
    {"1.0.0", SemanticVersion{1, 0, 0, "", ""}},
    {"0.0.0", SemanticVersion{0, 0, 0, "", ""}},
    {"10.20.30", SemanticVersion{10, 20, 30, "", ""}},
    {"1.2.3-alpha.1", SemanticVersion{1, 2, 3, "alpha.1", ""}},
    {"1.2.3+build.5", SemanticVersion{1, 2, 3, "", "build.5"}},
    {"1.2.3-rc-1+sha.0abc", SemanticVersion{1, 2, 3, "rc-1", "sha.0abc"}},
    {"1.2.3+build-with-dash", SemanticVersion{1, 2, 3, "", "build-with-dash"}},
    {"1.2.3-0.3.7", SemanticVersion{1, 2, 3, "0.3.7", ""}},
    {"18446744073709551615.0.0", SemanticVersion{18446744073709551615ull, 0, 0, "", ""}},
    {"", std::nullopt},
    {"1", std::nullopt},
    {"1.0", std::nullopt},
    {"1.0.0.0", std::nullopt},
    {"1..0", std::nullopt},
    {"v1.0.0", std::nullopt},
    {" 1.0.0", std::nullopt},
    {"1.0.0 ", std::nullopt},
    {"01.0.0", std::nullopt},
    {"1.0.00", std::nullopt},
    {"-1.0.0", std::nullopt},
    {"+1.0.0", std::nullopt},
    {"1.0.0-", std::nullopt},
    {"1.0.0+", std::nullopt},
    {"1.0.0-alpha..1", std::nullopt},
    {"1.0.0-01", std::nullopt},
    {"1.0.0-al_pha", std::nullopt},
    {"1.0.x", std::nullopt},
    {"18446744073709551616.0.0", std::nullopt},
};

TEST(SemanticVersion, ParsesWellFormedTextsAndRejectsMalformedOnes) {
    for (const VersionCase& c : kVersionCases) {
        const auto parsed = parse_semantic_version(c.text);
        EXPECT_EQ(parsed.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (parsed && c.expected) {
            EXPECT_EQ(*parsed, *c.expected) << '"' << c.text << "\" parsed as " << to_string(*parsed);
            // Printing the parsed value must give back the exact input text, so parsing loses and
            // normalises nothing.
            EXPECT_EQ(to_string(*parsed), c.text);
        }
    }
}

// The six values are the title, width, height, both minimum sizes, and dragDropEnabled. The checks
// that follow pin every other field to the shell defaults.
TEST(WindowDefinition, MainWindowSetsSixValuesOverTheShellDefaults) {
    const WindowDefinition defaults;
    const WindowDefinition main = main_window_definition();
    EXPECT_EQ(main.title, "Quillmere \xE2\x80\x94 Quorvane");
    EXPECT_EQ(main.width, 1280);
    EXPECT_EQ(main.height, 800);
    EXPECT_EQ(main.minWidth, 800);
    EXPECT_EQ(main.minHeight, 500);
    EXPECT_FALSE(main.dragDropEnabled);
    // The defaults are checked too, so the main window's values are shown to differ from them.
    EXPECT_NE(main.title, defaults.title);
    EXPECT_EQ(defaults.width, 800);
    EXPECT_EQ(defaults.height, 600);
    EXPECT_TRUE(defaults.dragDropEnabled);

    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_TRUE(main.create && main.resizable && main.maximizable && main.minimizable && main.closable &&
                main.focus && main.decorations && main.visible && main.shadow);
    EXPECT_FALSE(main.center || main.fullscreen || main.maximized || main.transparent || main.alwaysOnTop ||
                 main.skipTaskbar || main.incognito || main.zoomHotkeysEnabled || main.useHttpsScheme ||
                 main.javascriptDisabled);
    // Every optional position, limit and override stays unset.
    EXPECT_FALSE(main.x || main.y || main.maxWidth || main.maxHeight || main.theme || main.userAgent ||
                 main.proxyUrl || main.additionalBrowserArgs || main.dataDirectory || main.devtools);
}

TEST(ConfigRecord, HoldsTheIdentityAndOneWindow) {
    const ConfigRecord config = make_config_record();
    EXPECT_EQ(config.product_name, "Quillmere");
    EXPECT_EQ(config.version, "1.0.0");
    EXPECT_EQ(config.identifier, "com.quorvane.quillmere");
    ASSERT_EQ(config.windows.size(), 1u);
    EXPECT_EQ(config.windows[0].label, "main");
    EXPECT_FALSE(config.security.content_security_policy || config.security.dev_content_security_policy);
    EXPECT_FALSE(config.global_page_interface);
    EXPECT_TRUE(config.service_settings.empty());
    EXPECT_TRUE(config.frontend_folder.starts_with("../"));
    EXPECT_EQ(config.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                      "icons/128x128@2x.png", "icons/icon.icns",
                                                      "icons/icon.ico"}));
}

TEST(ApplicationContext, IsBuiltWholeInOneCall) {
    const ApplicationContext context = build_application_context(make_asset_table());
    // The package identity must agree with the configuration in both name and version text.
    EXPECT_EQ(context.config.product_name, context.package.name);
    EXPECT_EQ(to_string(context.package.version), context.config.version);
    EXPECT_TRUE(context.assets.lookup("/index.html").has_value());
    // Equal data pointers show the context refers to the constant emblem pixels rather than a
    // copy.
    EXPECT_EQ(context.emblem.rgba.data(), window_emblem().rgba.data()) << "the emblem must not be copied";
    EXPECT_FALSE(context.application_icon.has_value());
    EXPECT_TRUE(context.global_page_scripts.empty());
    EXPECT_TRUE(context.permissions.is_allowed("plugin:fs|write_text_file", "main", Origin::Local));
    // This pins the size of the resolved grant, so any change to the grant or catalogue fails
    // here.
    EXPECT_EQ(context.permissions.resolved().allowed.size(), 104u);
}

}  // namespace
}  // namespace quillmere
