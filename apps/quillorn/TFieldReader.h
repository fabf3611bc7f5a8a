#pragma once
// How the command line reads one settings field (--set KEY=VALUE), and how
// `info` shows a value and what --set takes for it: the one place of the
// program that knows the fields' user-facing forms.
//
// The command line takes what a user reads on the faceplate and in `info`
// (waveform, mode and algorithm names in any case; Yes/No, On/Off, 1/0; note
// names with # and b, separated by commas or blanks; middle A in Hz; the
// gain in dB; octaves; 2, 4 or 6 poles) as well as every value form the
// settings text writes, and refuses anything else with a message naming the
// key and the forms it takes. Ranges, names and notes come from the
// parameter kinds and the settings text. All functions are [ui].

#include "params/tParams.h"

#include <cstdint>
#include <string>

namespace quillorn
{

class TFieldReader
{
public:
    // Reads valueText for field 1..26 and sets its parameter in params.
    // Returns a note when the text could also have meant something else (how
    // it was read), else the empty text. Throws a usage error naming the key
    // and its forms when the text is none of them.
    static std::string Apply(tParams& params, int32_t field, const std::string& valueText);

    // What --set takes for field 1..26, e.g. "436 to 444 (Hz), or 0 to 1 as in
    // settings texts (0.5 = 440 Hz)".
    static std::string Forms(int32_t field);

    // The value of field 1..26 in params as a user reads it: "440 Hz",
    // "-2 dB", "6 poles", "Square", "No (autocorrelation)", "C,E,G".
    static std::string Display(const tParams& params, int32_t field);

    // A number as tidy text: at most six significant digits, "." as the
    // decimal point, "0" for negative zero.
    static std::string Tidy(double x);
};

} // namespace quillorn
