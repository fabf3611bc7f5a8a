#pragma once
// Abstract base of every effect the library serves. It holds what the host
// interface needs whatever the effect: the store of normalised parameter
// values, the dirty flag, the accepted formats and channel counts, the current
// audio format and the connected editor window (which it never owns). It
// knows no windows: what it does with the editor goes through the editor
// window operations of the registration (TEffectRegistration.h).
//
// Threads: the parameter store and the dirty flag may be used from any thread
// while the streaming thread transforms (each value is one relaxed atomic
// 32-bit access); formats and the editor are set on the user-interface thread.

#include "host/QuillornExports.h"
#include "platform/core/TFormatCode.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace quillorn
{

class TEditorLink;
class TForm;

// The format fields that DecodeWaveFormat takes out of a WAVEFORMATEX record.
struct TDecodedFormat
{
    TFormatCode FormatCode = fmtUnknown;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
};

// Reads wFormatTag, nChannels, nSamplesPerSec and wBitsPerSample only.
TDecodedFormat DecodeWaveFormat(const TWaveFormatEx& format) noexcept;

constexpr int32_t ParamStoreSize = 32;

class TDelphiDirectXPluginBase
{
public:
    // The virtual constructor: initialises the fields (mono only, float and
    // 16-bit PCM, no editor).
    TDelphiDirectXPluginBase();
    virtual ~TDelphiDirectXPluginBase();
    TDelphiDirectXPluginBase(const TDelphiDirectXPluginBase&) = delete;
    TDelphiDirectXPluginBase& operator=(const TDelphiDirectXPluginBase&) = delete;

    // Virtual operations, in the order of their slots.
    virtual int32_t ConnectEditor(TForm* editor);                        // [ui]
    virtual int32_t FocusEditor();                                       // [ui]
    virtual float GetParameter(int32_t index);                           // [any]
    virtual int32_t CheckInputFormat(const TWaveFormatEx* format);       // [ui] -1 true, 0 false
    virtual int32_t SetInputFormat(const TWaveFormatEx* format);         // [ui]
    virtual int32_t SetParameter(int32_t index, float value);            // [any]
    virtual int32_t GetParamsDirty();                                    // [any] -1 true, 0 false
    virtual void SetParamsDirty(int32_t flag);                           // [any]
    virtual void EditorConnected() {}                                    // [ui] hook
    virtual void ParameterChanged(int32_t /*index*/, float /*value*/) {} // hook
    virtual int32_t StartTransform() { return 0; }                       // [audio]
    virtual int32_t StopTransform() { return 0; }                        // [audio]
    virtual int32_t TransformInPlace(void* data, int32_t frames) = 0;    // [audio]

    // Non-virtual helpers.
    float ReadParamStore(int32_t index) const noexcept;       // 0 outside 0..31
    void StoreParameter(int32_t index, float value) noexcept; // store and set dirty
    TByteSet GetSupportedFormats() const noexcept { return SupportedFormats; }
    void SetSupportedFormats(TByteSet formats) noexcept { SupportedFormats = formats; }
    TByteSet GetSupportedChannels() const noexcept { return SupportedChannels; }
    void SetSupportedChannels(TByteSet channels) noexcept { SupportedChannels = channels; }

    TFormatCode GetFormatCode() const noexcept { return FormatCode; }
    int32_t GetChannels() const noexcept { return Channels; }
    int32_t GetSampleRate() const noexcept { return SampleRate; }
    TForm* GetEditorForm() const noexcept { return EditorForm.load(std::memory_order_relaxed); }
    // The connected editor as a TEditorLink, or nullptr when none is
    // connected or the connected window is not one (a bare form).
    TEditorLink* GetEditorLink() const noexcept
    {
        return FEditorLink.load(std::memory_order_relaxed);
    }
    // Takes the editor reference and clears it (used when the editor is destroyed).
    TForm* TakeEditorForm() noexcept
    {
        FEditorLink.store(nullptr, std::memory_order_relaxed);
        return EditorForm.exchange(nullptr, std::memory_order_relaxed);
    }

protected:
    std::array<std::atomic<float>, ParamStoreSize> ParamStore;
    std::atomic<bool> ParamsDirty{false};
    TByteSet SupportedFormats;
    TByteSet SupportedChannels;
    TFormatCode FormatCode = fmtUnknown;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    std::atomic<TForm*> EditorForm{nullptr};

private:
    std::atomic<TEditorLink*> FEditorLink{nullptr};
};

} // namespace quillorn
