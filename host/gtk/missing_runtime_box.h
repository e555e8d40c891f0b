// The box shown when the machine has no web-view library: where to get it, before start-up stops.
#pragma once

namespace quillmere::gtk {

// The download page the box links to.
inline constexpr const char* kWebViewDownloadPage = "https://webkitgtk.org/";

// Shows the box and returns once the user has closed it. A click on its link opens the download page
// with the default handler and leaves the box open. Needs GTK to be initialised.
void show_missing_runtime_box();

}  // namespace quillmere::gtk
