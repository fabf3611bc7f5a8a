/*
 * Reads and writes the calling thread's x87 control word and MXCSR; the scoped object saves both,
 * loads the library's mode and puts the saved pair back at its end, so scopes can nest.
 */
#include "platform/core/ScopedFloatMode.h"

namespace quillorn
{

FloatControl ReadFloatControl() noexcept
{
    FloatControl c;
#if defined(__i386__) || defined(__x86_64__)
    __asm__ __volatile__("fnstcw %0" : "=m"(c.X87));
    __asm__ __volatile__("stmxcsr %0" : "=m"(c.Sse));
#endif
    return c;
}

void WriteFloatControl(const FloatControl& control) noexcept
{
#if defined(__i386__) || defined(__x86_64__)
    FloatControl c = control;
    // Exception flags are cleared first: a flag still set would trap once the loaded control word
    // unmasks it.
    __asm__ __volatile__("fclex");
    __asm__ __volatile__("fldcw %0" : : "m"(c.X87));
    __asm__ __volatile__("ldmxcsr %0" : : "m"(c.Sse));
#else
    (void)control;
#endif
}

ScopedFloatMode::ScopedFloatMode() noexcept : FSaved(ReadFloatControl())
{
    WriteFloatControl({LibraryX87Control, LibrarySseControl});
}

ScopedFloatMode::~ScopedFloatMode()
{
    WriteFloatControl(FSaved);
}

} // namespace quillorn
