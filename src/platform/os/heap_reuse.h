// The heap keeps what the program frees for the pictures it makes next. Every "決定" and "生成"
// frees the twenty segment pictures, half a megabyte or more each, and makes them anew; left to
// its defaults, the C library may hand that memory back to the kernel each time and take it again
// as fresh pages, a page fault every 4 KiB, which made "決定" with a large file open twice as slow.
#pragma once

namespace os {

// For the whole process; call before the pictures are made.
void KeepFreedMemoryForReuse();

}  // namespace os
