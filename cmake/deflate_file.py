#!/usr/bin/env python3
"""Writes a file's bytes as one zlib stream: deflate_file.py IN OUT."""

import sys
import zlib

with open(sys.argv[1], "rb") as f:
    data = f.read()
with open(sys.argv[2], "wb") as f:
    f.write(zlib.compress(data, 9))
