// Placeholder until the extraction table is built: files are recorded
// without reading their contents.
#include "extract/extract.h"

namespace dv {

int extract_contents(Context&, int, const std::string&) { return 0; }

}  // namespace dv
