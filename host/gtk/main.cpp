// The `quillmere` program: the start-up routine on the GTK shell. Arguments are ignored.
#include <memory>

#include "gtk/gtk_shell.h"
#include "startup/run.h"

int main() {
    quillmere::run([] { return std::make_unique<quillmere::gtk::GtkShell>(); });
}
