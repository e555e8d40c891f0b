/*
 * Constructs the builder with a page-call key Z85-encoded from random_key_bytes.
 */
#include "shell/shell_builder.h"

#include "shell/random_source.h"
#include "text/z85.h"

namespace quillmere {

ShellBuilder::ShellBuilder() : page_call_key_(z85_encode(random_key_bytes())) {}

}  // namespace quillmere
