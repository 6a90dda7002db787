#!/usr/bin/env python3
# Writes the seed corpus of fuzz_companion (tests/fuzz/corpus/fuzz_companion/):
# companion settings files laid out by hand, line by line. Run from anywhere;
# rewrites the seeds.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuzz_companion")

SEEDS = {
    "defaults": "DVXCNX\nLONG_NAMES=Y\nTAR=Y\nTGZ=Y\nTBZ=Y\nTXZ=Y\nTAR_ZST=Y\n7Z=Y\nRAR=Y\n"
                "CAB=Y\nCPIO=Y\nXAR=Y\nISO=Y\nZIP_BASED=Y\nREAD_BOUND=4294967296\nPNG=Y\n"
                "JPEG=Y\nWEBP=Y\n",
    "some": "DVXCNX\nTAR=N\nLATER_SETTING=1\nREAD_BOUND=0\nWEBP=N\n",
    "damaged": "DVXCNX\nRAR=maybe\nPNG=N",
}

os.makedirs(OUT, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(text.encode("ascii"))
