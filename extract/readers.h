// The content readers of the extraction table, one per format file.
#pragma once
#include "extract/reader.h"

namespace dv {

int zipadd(ReaderCall& call);
int arcadd(ReaderCall& call);  // ARC, ARK, PAK, PKA, SDN
int hypadd(ReaderCall& call);
int arjadd(ReaderCall& call);  // ARJ and its volumes A01, A02, ...
int lzhadd(ReaderCall& call);  // LZH, LZS
int zooadd(ReaderCall& call);
int lbradd(ReaderCall& call);
int gifadd(ReaderCall& call);
int pcxadd(ReaderCall& call);
int bmpadd(ReaderCall& call);
int tifadd(ReaderCall& call);
// The extended edition's readers: today's archives through libarchive, and
// the PNG, JPEG and WebP headers. The ZIP-based formats use zipadd.
int libarchive_add(ReaderCall& call);
int pngadd(ReaderCall& call);
int jpegadd(ReaderCall& call);
int webpadd(ReaderCall& call);

}  // namespace dv
