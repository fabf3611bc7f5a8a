/*
 * Prints what the effect library tells about itself and what the settings accept, and lists the
 * factory presets. RunInfo first prints the names and identifiers from the exports, then creates
 * an effect, probes it for wave formats, applies the requested writes and reads the parameters
 * back for its table. RunPresets needs no library, only the built-in preset table.
 */
#include "InfoCommands.h"

#include "EffectFacts.h"
#include "TEffectInstance.h"
#include "TFieldReader.h"
#include "TSettingsResolver.h"
#include "params/FactoryPresets.h"
#include "params/SettingsText.h"
#include "params/tParams.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quillorn
{

namespace
{

// Calls one of the exports that fill a text buffer; all of them must have the signature of
// DelphiEffectName. The limit passed is one less than the buffer's size.
std::string Text(decltype(&::DelphiEffectName) f)
{
    char buffer[256];
    f(buffer, 255);
    return buffer;
}

// A class identifier in registry form: the first three groups are stored
// little-endian.
std::string GuidText(decltype(&::DelphiEffectCLSID) f)
{
    uint8_t g[16];
    f(g);
    // The text takes 38 characters and the terminating zero, so it fits.
    char s[40];
    // Stored bytes 78 56 34 12 print as 12345678; the last eight bytes are printed in stored
    // order.
    std::snprintf(s, sizeof(s),
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3],
                  g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return s;
}

// Asks the effect about the sample formats and channel counts a host may offer.
std::string AcceptedFormats(const TEffectInstance& effect)
{
    struct TProbe
    {
        const char* Name;
        uint16_t Tag;
        uint16_t Bits;
    };
    // In a wave format, tag 1 stands for integer PCM and tag 3 for floating point.
    const TProbe probes[] = {{"32-bit float", 3, 32}, {"16-bit PCM", 1, 16},
                             {"8-bit PCM", 1, 8},     {"24-bit PCM", 1, 24},
                             {"32-bit PCM", 1, 32},   {"64-bit float", 3, 64}};
    const uint32_t rates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000};
    std::string lines;
    for (const TProbe& p : probes)
    {
        std::string channels;
        for (uint16_t c = 1; c <= 8; ++c)
        {
            // A channel count is listed only if the effect takes it at all seven rates. After the
            // first refusal the && below no longer asks the effect.
            bool everyRate = true;
            for (uint32_t rate : rates)
            {
                TWaveFormatEx f{};
                f.wFormatTag = p.Tag;
                f.nChannels = c;
                f.nSamplesPerSec = rate;
                f.wBitsPerSample = p.Bits;
                // The byte rate below needs this value first: 16-bit stereo has 2 * 16 / 8 = 4
                // bytes a frame, which at 44100 Hz makes 176400 bytes a second.
                f.nBlockAlign = static_cast<uint16_t>(c * p.Bits / 8);
                f.nAvgBytesPerSec = rate * f.nBlockAlign;
                everyRate = everyRate && effect.Accepts(f);
            }
            if (everyRate)
                channels += (channels.empty() ? "" : ", ") + std::to_string(c);
        }
        if (!channels.empty())
            lines += "  " + std::string(p.Name) + ", channels " + channels +
                     ", at every sample rate probed (8000 to 384000 Hz)\n";
    }
    return lines.empty() ? "  none\n" : lines;
}

// Reverses SettingFieldIndex by trying each field. Fields count from 1, parameter indices from 0,
// so 0 is free to mean that no field sets this parameter.
int32_t FieldOfIndex(int32_t index)
{
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        if (SettingFieldIndex(field) == index)
            return field;
    return 0;
}

} // namespace

int RunInfo(const TQuillornExports& api, const std::vector<TParameterWrite>& writes)
{
    std::printf("Effect name       %s\n", Text(api.EffectName).c_str());
    std::printf("Description       %s\n", Text(api.EffectDesc).c_str());
    std::printf("Help file         %s\n", Text(api.EffectHelpFile).c_str());
    std::printf("Property page     %s\n", Text(api.PropertiesName).c_str());
    std::printf("Effect CLSID      %s\n", GuidText(api.EffectCLSID).c_str());
    std::printf("Properties CLSID  %s\n", GuidText(api.PropertiesCLSID).c_str());
    std::printf("Interface version %d\n", api.DDXSDKVersion());
    TEffectInstance effect(api);
    std::printf("Accepted formats\n%s", AcceptedFormats(effect).c_str());
    std::printf("Sample rates\n%s", SampleRateRange().c_str());
    std::printf("Pitch tracking\n%s", TrackingRange().c_str());

    // Applied in the order given, and only after the format probe.
    for (const TParameterWrite& w : writes)
        effect.SetParameter(w.Index, w.Value);
    // Filled from the effect, not from the writes, so the table shows the values the effect
    // reports, including those of parameters no option touched.
    tParams params;
    for (int32_t i = 0; i < ParamCount; ++i)
        params.Items(i).SetValue(effect.GetParameter(i));
    std::printf("Parameters (%s; value: as the host sends it)\n",
                writes.empty() ? "a new effect" : "after the settings options");
    std::printf("  %5s  %-11s  %-8s  %s\n", "index", "key", "value", "display");
    for (int32_t i = 0; i < ParamCount; ++i)
        std::printf("  %5d  %-11s  %-8s  %s\n", i, TSettingsResolver::KeyOfIndex(i).c_str(),
                    TFieldReader::Tidy(params.Items(i).Value()).c_str(),
                    TFieldReader::Display(params, FieldOfIndex(i)).c_str());
    std::printf("What --set KEY=VALUE takes (keys and names in any case)\n");
    for (int32_t field = 1; field <= SettingFieldCount; ++field)
        std::printf("  %-11s  %s\n", SettingFieldKey(field), TFieldReader::Forms(field).c_str());
    return 0;
}

int RunPresets(bool showText)
{
    // Builds the presets before the loop asks for their names and texts.
    BuildFactoryPresets();
    for (int32_t i = 1; i <= FactoryPresetCount; ++i)
    {
        std::printf("%2d  %s\n", i, TSettingsResolver::PresetName(i).c_str());
        if (showText)
            std::printf("    %s\n", FactoryPresetText(i).c_str());
    }
    return 0;
}

} // namespace quillorn
