#ifndef PLATFORM_HEAP_H
#define PLATFORM_HEAP_H

// The process's heap policy for a program that draws frames.

namespace platform {

/// Sets the C library's heap to keep what a frame frees for the next one: memory freed
/// at the top of the heap goes back to the system only beyond 32 MB, and blocks of up
/// to 16 MB come from the heap rather than from mappings of their own. The program's
/// own frames allocate nothing once they run steadily; Mesa's software rasteriser,
/// though, allocates the binned scene of every frame (blocks of 64 KB, hundreds of
/// kilobytes for a few hundred sprites) and frees it when the frame has been drawn, and
/// with the C library's default policy the heap would then shrink after every frame
/// and grow again, page fault by page fault, in the next.
///
/// Call once, at the program's start, before other threads exist.
void useFrameHeapPolicy();

}  // namespace platform

#endif
