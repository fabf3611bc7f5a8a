#include "engine/tQuillorn.h"

namespace quillorn
{

tQuillorn::tQuillorn()
{
    SetSupportedChannels(ByteSetOf(1) | ByteSetOf(2));
    SetSupportedFormats(ByteSetOf(fmtFloat32) | ByteSetOf(fmtPCM16));
}

tQuillorn::~tQuillorn() = default;

int32_t tQuillorn::TransformInPlace(void*, int32_t)
{
    return 0;
}

TDelphiDirectXPluginBase* tQuillorn::CreateInstance()
{
    return new tQuillorn();
}

} // namespace quillorn
