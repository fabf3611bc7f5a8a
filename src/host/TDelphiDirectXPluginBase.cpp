/*
 * Keeps the state that the host sets on an effect and answers its queries from it. A host's format
 * passes through DecodeWaveFormat, both for the check against the supported sets and for the
 * setting of the current format. Parameter values go through StoreParameter, which also raises the
 * dirty flag, and reach a derived effect through ParameterChanged only while an editor is
 * connected.
 */
#include "host/TDelphiDirectXPluginBase.h"

#include "host/TEffectRegistration.h"

namespace quillorn
{

// Tag and sample width must match as a pair: tag 1 with 16 bits gives fmtPCM16, but tag 1 with 24
// bits gives fmtUnknown.
TDecodedFormat DecodeWaveFormat(const TWaveFormatEx& format) noexcept
{
    TDecodedFormat decoded;
    if (format.wFormatTag == 3 && format.wBitsPerSample == 32)
        decoded.FormatCode = fmtFloat32;
    else if (format.wFormatTag == 1 && format.wBitsPerSample == 16)
        decoded.FormatCode = fmtPCM16;
    else
        decoded.FormatCode = fmtUnknown;
    decoded.Channels = format.nChannels;
    decoded.SampleRate = static_cast<int32_t>(format.nSamplesPerSec);
    return decoded;
}

TDelphiDirectXPluginBase::TDelphiDirectXPluginBase()
    : SupportedFormats(ByteSetOf(fmtFloat32) | ByteSetOf(fmtPCM16)), SupportedChannels(ByteSetOf(1))
{
    // Each value is set explicitly, since before C++20 a default-constructed atomic holds no
    // defined value.
    for (auto& value : ParamStore)
        value.store(0.0f, std::memory_order_relaxed);
}

TDelphiDirectXPluginBase::~TDelphiDirectXPluginBase() = default;

int32_t TDelphiDirectXPluginBase::ConnectEditor(TForm* editor)
{
    const auto linkOf = Registration().EditorWindow.LinkOf;
    // The link is looked up once here, so GetEditorLink needs only a load. Both pointers are
    // stored before EditorConnected runs, so the hook can already use them. A null editor clears
    // both and skips the hook.
    FEditorLink.store(editor != nullptr && linkOf != nullptr ? linkOf(editor) : nullptr,
                      std::memory_order_relaxed);
    EditorForm.store(editor, std::memory_order_relaxed);
    if (editor != nullptr)
        EditorConnected();
    return 0;
}

int32_t TDelphiDirectXPluginBase::FocusEditor()
{
    const auto invalidateControls = Registration().EditorWindow.InvalidateControls;
    if (TForm* editor = GetEditorForm(); editor != nullptr && invalidateControls != nullptr)
        invalidateControls(editor);
    return 0;
}

float TDelphiDirectXPluginBase::GetParameter(int32_t index)
{
    return ReadParamStore(index);
}

int32_t TDelphiDirectXPluginBase::CheckInputFormat(const TWaveFormatEx* format)
{
    if (format == nullptr)
        return 0;
    // Every rate that SampleRate can hold is accepted; 2^31 Hz and above
    // cannot be held.
    if (format->nSamplesPerSec > static_cast<uint32_t>(INT32_MAX))
        return 0;
    const TDecodedFormat decoded = DecodeWaveFormat(*format);
    if (!InByteSet(SupportedFormats, decoded.FormatCode))
        return 0;
    // The set is asked only about 1 and 2, so adding 6 to it would still not admit six channels.
    // With the constructor's set, mono gives -1 and stereo 0.
    if (decoded.Channels == 1 || decoded.Channels == 2)
        return InByteSet(SupportedChannels, static_cast<unsigned>(decoded.Channels)) ? -1 : 0;
    return 0;
}

int32_t TDelphiDirectXPluginBase::SetInputFormat(const TWaveFormatEx* format)
{
    if (format == nullptr)
        return 0;
    // The tests of CheckInputFormat are not repeated here; a null format leaves the current one in
    // place.
    const TDecodedFormat decoded = DecodeWaveFormat(*format);
    FormatCode = decoded.FormatCode;
    Channels = decoded.Channels;
    SampleRate = decoded.SampleRate;
    return 0;
}

int32_t TDelphiDirectXPluginBase::SetParameter(int32_t index, float value)
{
    // An index outside the store is refused; the store is left untouched.
    if (index < 0 || index >= ParamStoreSize)
        return 0;
    StoreParameter(index, value);
    // The value is stored first, so a hook that reads the store finds the new one.
    if (GetEditorForm() != nullptr)
        ParameterChanged(index, value);
    // StoreParameter has already raised the flag; raising it again covers a hook that clears it.
    ParamsDirty.store(true, std::memory_order_relaxed);
    return 0;
}

int32_t TDelphiDirectXPluginBase::GetParamsDirty()
{
    return ParamsDirty.load(std::memory_order_relaxed) ? -1 : 0;
}

void TDelphiDirectXPluginBase::SetParamsDirty(int32_t flag)
{
    ParamsDirty.store(flag != 0, std::memory_order_relaxed);
}

float TDelphiDirectXPluginBase::ReadParamStore(int32_t index) const noexcept
{
    if (index < 0 || index >= ParamStoreSize)
        return 0.0f;
    return ParamStore[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

void TDelphiDirectXPluginBase::StoreParameter(int32_t index, float value) noexcept
{
    // Returning here also leaves the dirty flag as it was.
    if (index < 0 || index >= ParamStoreSize)
        return;
    ParamStore[static_cast<size_t>(index)].store(value, std::memory_order_relaxed);
    ParamsDirty.store(true, std::memory_order_relaxed);
}

} // namespace quillorn
