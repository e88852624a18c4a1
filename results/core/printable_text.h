// Free text from records and from the system, made fit for a terminal or a page: it shows, it cannot
// steer. A record from another machine may carry anything in its names.
#pragma once

#include <string>
#include <string_view>

// `text` as valid UTF-8 (ill-formed bytes shown as U+FFFD) with every control character written out
// as an escape: tab, line feed and carriage return as \t \n \r, the other C0 controls and DEL as \xNN,
// the C1 controls and the marks that reorder text (bidirectional overrides, embeddings, isolates) as
// \uNNNN. Everything else is kept.
std::string PrintableText(std::string_view text);
