// The content readers of the extraction table, one per format file.
#pragma once
#include "extract/reader.h"

namespace dv {

int zipadd(ReaderCall& call);

}  // namespace dv
