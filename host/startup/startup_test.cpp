// Start-up: the order of its steps and every way it stops. Each stop ends the process, so these tests
// run it in a child process (a death test) and read its error stream and exit status.
#include <gtest/gtest.h>
#include <pthread.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "services/dialog_service.h"
#include "services/file_system_service.h"
#include "services/shell_service.h"
#include "shell/own_origin.h"
#include "shell/testing/fake_shell.h"
#include "startup/context_thread.h"
#include "startup/run.h"

namespace quillmere {
namespace {

class Startup : public testing::Test {
protected:
    // Each death test here uses the threadsafe style, which starts the test binary afresh in the
    // child and runs only that test, so the threads start-up creates are not forked half-way.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each shell the factory makes writes its events to the error stream, the only output a death test
// can match. The settings are copied into the lambda, so every call builds from the same values.
ShellFactory fake_shell(FakeShellSettings settings = {}) {
    settings.report_events_to_stderr = true;
    return [settings] { return std::make_unique<FakeShell>(settings); };
}

// A service with a name and a page script that handles no call, because handle_impl answers false.
// Only its place in a store is tested.
class NamedService final : public Service {
public:
    NamedService(std::string name, std::string page_script) : Service(std::move(name), std::move(page_script)) {}

private:
    bool handle_impl(const ServiceCall&) override { return false; }
};

// Adding a name that is already there drops the old entry and appends the new one. So dialog, fs,
// shell becomes fs, shell, dialog, and find then gives the second script. An unknown name gives
// null.
TEST(ServiceStore, ReplacesThenAppends) {
    ServiceStore store;
    for (const char* name : {"dialog", "fs", "shell"}) store.add(std::make_unique<NamedService>(name, ""));
    EXPECT_EQ(store.names(), (std::vector<std::string>{"dialog", "fs", "shell"}));
    store.add(std::make_unique<NamedService>("dialog", "second"));
    EXPECT_EQ(store.names(), (std::vector<std::string>{"fs", "shell", "dialog"}));
    EXPECT_EQ(store.find("dialog")->page_script(), "second");
    EXPECT_EQ(store.find("none"), nullptr);
}

// The three registered services come first, then build appends the core services, ending with
// __channel__. The key is read before the builder is moved into build, and the shell must report
// that same key.
TEST(ShellBuild, AppendsTheCoreServicesAndAddsThePageScriptsInStoreOrder) {
    ShellBuilder builder;
    builder.register_service(make_dialog_service());
    builder.register_service(make_file_system_service());
    builder.register_service(make_shell_service());
    const std::string key = builder.page_call_key();
    FakeShell shell;
    ASSERT_EQ(shell.build(std::move(builder), build_application_context(make_asset_table())), std::nullopt);
    EXPECT_EQ(shell.services().names(),
              (std::vector<std::string>{"dialog", "fs", "shell", "path", "event", "window", "webview", "app",
                                        "resources", "image", "menu", "__channel__"}));
    EXPECT_EQ(shell.events(), (std::vector<std::string>{"runtime check", "event loop created"}));
    EXPECT_EQ(shell.page_call_key(), key);
    EXPECT_EQ(shell.application_name(), "Quillmere");

    // The first of the four scripts declares the page call key and the channel address under the
    // program's own origin. Each of the other three is recognised by one text it must contain.
    const std::vector<std::string> scripts = shell.document_scripts();
    ASSERT_EQ(scripts.size(), 4u);
    EXPECT_NE(scripts[0].find("const PAGE_CALL_KEY = \"" + key + "\";"), std::string::npos);
    EXPECT_NE(scripts[0].find("const CHANNEL = \"" + std::string(kOwnOrigin) + "/ipc/\";"), std::string::npos);
    EXPECT_NE(scripts[1].find("window.nativeHost"), std::string::npos);
    EXPECT_NE(scripts[2].find("window.alert"), std::string::npos);
    EXPECT_NE(scripts[3].find("plugin:shell|open"), std::string::npos);
}

TEST(ShellBuilder, DrawsADifferentKeyEachTime) {
    EXPECT_NE(ShellBuilder().page_call_key(), ShellBuilder().page_call_key());
}

// Only the window labelled main, while it shows the program's own page, may open a new window, and
// only for an empty or about:blank address. Its own page address, another scheme, a foreign page
// and another window's label (print-1) are refused.
TEST(WindowPolicy, OnlyTheBlankPrintWindowOfThePageOpens) {
    FakeShell shell;
    ASSERT_EQ(shell.build(ShellBuilder(), build_application_context(make_asset_table())), std::nullopt);
    const std::string page = std::string(kOwnOrigin) + "/index.html";
    EXPECT_TRUE(shell.allow_new_window({"main", page, "", true}));
    EXPECT_TRUE(shell.allow_new_window({"main", page, "about:blank", true}));
    EXPECT_FALSE(shell.allow_new_window({"main", page, page, true}));
    EXPECT_FALSE(shell.allow_new_window({"main", page, "ftp://example.com/", true}));
    EXPECT_FALSE(shell.allow_new_window({"main", "https://example.com/", "", true}));
    EXPECT_FALSE(shell.allow_new_window({"print-1", "about:blank", "", true}));
    // A change of fragment on the shown page is allowed; a foreign address is refused.
    EXPECT_EQ(shell.decide_navigation({.shown_address = page, .address = page + "#top"}), NavigationDecision::Allow);
    EXPECT_EQ(shell.decide_navigation({.shown_address = page, .address = "https://example.com/"}),
              NavigationDecision::Refuse);
}

// The .* between lines lets other output fall between the expected steps, but these must come in
// this order. The process status is the one the event loop returns: 0 here, 3 below.
TEST_F(Startup, RunsItsStepsInOrderAndEndsWithTheLoop) {
    EXPECT_EXIT(run(fake_shell()), testing::ExitedWithCode(0),
                "runtime check\n.*event loop created\n.*window main\n.*event loop ran with services "
                "dialog,fs,shell,path,event,window,webview,app,resources,image,menu,__channel__\n");
    FakeShellSettings closing_with_status;
    closing_with_status.exit_status = 3;
    EXPECT_EXIT(run(fake_shell(closing_with_status)), testing::ExitedWithCode(3), "event loop ran");
}

// The pattern ends with $ right after the error line, so no "window main" line may follow: the
// stop comes before any window is made.
TEST_F(Startup, AFailingShellStopsBeforeAnyWindow) {
    FakeShellSettings settings;
    settings.event_loop_error = "cannot open display";
    EXPECT_EXIT(run(fake_shell(settings)), testing::ExitedWithCode(101),
                "event loop created\nerror while building the application shell: cannot open display\n$");
}

// Without HOME and the XDG folders, or LOCALAPPDATA on Windows, the program's folders cannot be
// located. The variables change only inside the child process, so the test runner's environment
// stays as it was.
TEST_F(Startup, AServiceThatCannotBeSetUpStopsStartUp) {
    EXPECT_EXIT(
        {
#ifdef _WIN32
            _putenv_s("LOCALAPPDATA", "");
#else
            unsetenv("HOME");
            for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
                unsetenv(variable);
#endif
            run(fake_shell());
        },
        testing::ExitedWithCode(101),
        "error while building the application shell: the program's own folders cannot be found: " +
            std::string(kAppFoldersMissing) + "\n$");
}

// This failure comes after "window main", and its message uses the setup wording instead of the
// building one.
TEST_F(Startup, AWindowThatCannotBeMadeStopsWithTheSetupMessage) {
    FakeShellSettings settings;
    settings.window_error = "the web view could not be created";
    EXPECT_EXIT(run(fake_shell(settings)), testing::ExitedWithCode(101),
                "window main\nFailed to setup app: the web view could not be created\n$");
}

// The shell's missing-runtime message must reach the error stream before the stop's own line. The
// brackets are escaped because the pattern is a regular expression.
TEST_F(Startup, WithoutTheRuntimeTheMessageComesFirstThenTheStop) {
    FakeShellSettings settings;
    settings.webview_runtime_installed = false;
    EXPECT_EXIT(run(fake_shell(settings)), testing::ExitedWithCode(101),
                "event loop created\n\\[fake shell\\] missing-runtime message\nFailed to setup app: runtime error: "
                "Could not find the webview runtime, make sure it is installed\n$");
}

// The thread's stack and name as Linux reports them.
#ifndef _WIN32
// The calling thread's stack as the system has it: its lowest address and its size in bytes.
struct StackRange {
    std::uintptr_t low = 0;
    std::size_t size = 0;
    // The range is half open: with low 0x1000 and size 0x100, 0x10FF is inside and 0x1100 is not.
    bool holds(const void* address) const {
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        return at >= low && at < low + size;
    }
};

// pthread_getattr_np is a GNU extension that fills in the attributes of a running thread,
// including its actual stack. The attributes must be destroyed after use.
StackRange current_thread_stack() {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    void* low = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    return {reinterpret_cast<std::uintptr_t>(low), size};
}

// While it lives, new threads that ask for no stack size get 1 MiB, so a thread that has 8 MiB asked
// for them. (glibc's default follows the stack limit, often 8 MiB itself.)
class SmallDefaultThreadStack {
public:
#if defined(__GLIBC__)
    // Saves the current defaults so the destructor can put them back, then makes 1 MiB the default
    // stack size for threads created after this point.
    SmallDefaultThreadStack() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t small;
        pthread_attr_init(&small);
        pthread_attr_setstacksize(&small, 1024 * 1024);
        pthread_setattr_default_np(&small);
        pthread_attr_destroy(&small);
    }
    // Puts the saved defaults back and frees the saved attributes.
    ~SmallDefaultThreadStack() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }

private:
    pthread_attr_t saved_;
#endif
};

// The building function writes every result on the context thread; they are read only after
// create_context_on_thread returns.
TEST(ContextThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
    StackRange stack;
    bool local_on_that_stack = false;
    char name[32] = {};
    const pthread_t caller = pthread_self();
    bool own_thread = false;
    // With a 1 MiB default in force, an 8 MiB stack can only come from an explicit request by the
    // context thread.
    [[maybe_unused]] const SmallDefaultThreadStack small_default;
    const ApplicationContext context = create_context_on_thread(make_asset_table(), [&](AssetTable assets) {
        stack = current_thread_stack();
        const int local = 0;
        // A local variable of the running function must lie inside the measured range, which shows
        // the range describes the thread actually running.
        local_on_that_stack = stack.holds(&local);
        // Linux thread names hold at most 15 characters plus the terminator, so 32 bytes is ample.
        pthread_getname_np(pthread_self(), name, sizeof name);
        own_thread = !pthread_equal(pthread_self(), caller);
        return build_application_context(std::move(assets));
    });
    EXPECT_TRUE(own_thread);
    EXPECT_EQ(stack.size, 8388608u);  // 8 MiB
    EXPECT_TRUE(local_on_that_stack) << "the measured range is not the thread's stack";
    EXPECT_STREQ(name, "create context");
    // The context handed back to the caller must be the one the function built: the asset table
    // with /index.html and the product name.
    EXPECT_TRUE(context.assets.lookup("/index.html").has_value());
    EXPECT_EQ(context.config.product_name, "Quillmere");
}
#endif

// The exception thrown on the context thread is reported with the thread's quoted name first, then
// the general notice, and the process ends with 101. The ^ and $ allow nothing else in the error
// stream.
TEST_F(Startup, AContextBuildThatStopsGivesTheThreadsReportThenTheNotice) {
    EXPECT_EXIT(create_context_on_thread(make_asset_table(),
                                         [](AssetTable) -> ApplicationContext {
                                             throw std::runtime_error("\"1.0\" is no semantic version");
                                         }),
                testing::ExitedWithCode(101),
                "^thread 'create context' stopped: \"1.0\" is no semantic version\n"
                "the application context could not be created\n$");
}

#ifndef _WIN32
// Leaves the process a little more address space than it uses now: too little for the 8 MiB stack
// reservation, enough for the stop's message. Then starts the context-creation thread.
void create_context_without_room_for_its_stack() {
    // The asset table is built before the limit is set, so its memory is already counted in the
    // reading below.
    AssetTable assets = make_asset_table();
    // The first figure in /proc/self/statm is the process's total virtual size in pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    rlimit limit{};
    // The limit is that size in bytes plus 2 MiB. With 4096-byte pages and 10000 pages in use,
    // that is 40960000 + 2097152 bytes, so there is less headroom than the 8 MiB stack needs.
    limit.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 2 * 1024 * 1024;
    limit.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &limit);
    // Only the death test's child process runs this, so the limit never touches the test runner.
    create_context_on_thread(std::move(assets));
}

// On Linux, 11 is EAGAIN, which pthread_create gives when it cannot reserve the stack. The message
// carries the system text, the number and the symbol.
TEST_F(Startup, AThreadThatCannotStartStopsWithTheSystemError) {
    EXPECT_EXIT(create_context_without_room_for_its_stack(), testing::ExitedWithCode(101),
                "^unable to create thread with 8MiB stack: Resource temporarily unavailable \\(os error 11, EAGAIN\\)\n$");
}

#endif

// abort() ends a Linux process by SIGABRT and a Windows one with exit status 3.
#ifdef _WIN32
const auto kAborted = testing::ExitedWithCode(3);
#else
const auto kAborted = testing::KilledBySignal(SIGABRT);
#endif

TEST_F(Startup, MemoryExhaustionEndsAtOnceWithItsMessage) {
    // volatile keeps the compiler from treating the size as a constant it could fold. 1 << 60 is
    // 1152921504606846976 bytes, more than any allocation can get.
    volatile std::size_t huge = std::size_t{1} << 60;
    EXPECT_EXIT(::operator delete(::operator new(huge)), kAborted,
                "^memory allocation of 1152921504606846976 bytes failed\n$");
    // Even the nothrow form, which by the standard answers null, must end the process with the
    // same message and abort.
    EXPECT_EXIT(delete[] new (std::nothrow) char[huge], kAborted,
                "^memory allocation of 1152921504606846976 bytes failed\n$");
}

}  // namespace
}  // namespace quillmere
