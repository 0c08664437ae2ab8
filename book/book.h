// The opening book.
#pragma once

// Opens book.bin, books.bin and bookc.bin in the book directory.
void OpenBookFiles();
