// Placeholder until the extraction table is built: files are recorded
// without reading their contents.
#include "extract/extract.h"

namespace dv {

void extract_contents(Context&, const std::string&, const std::string&) {}

}  // namespace dv
