// Writes the Turtle files of the Quillorn LV2 bundle: manifest.ttl, the
// plug-in's description (ports in faceplate units, from the parameter table)
// and the ten factory presets (from the factory settings texts). Run by the
// build, so that the bundle always describes the engine it was built with.
//
// lv2ttl OUTPUT_FOLDER BINARY_FILE_NAME [UI_BINARY_FILE_NAME]
//
// With a UI binary, the editor is described too: an X11 UI embedded in the
// host's window, driven by the host's idle calls, of the editor's fixed size,
// told of the status outputs.
//
// Every value written is checked to come back exactly: the number text, read
// as a float and converted as the plug-in converts a port value, must give
// the very normalised value the settings text gave (else the tool fails).

#include "Lv2PortLayout.h"
#include "QuillornProduct.h"
#include "engine/TPitchDetector.h"
#include "engine/tNoteFollowerSettings.h"
#include "params/FaceplateValue.h"
#include "params/FactoryPresets.h"
#include "params/ParamTable.h"
#include "params/tParams.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace quillorn;
using namespace quillorn::lv2;

// Manifest, PluginDescription and Presets each start their text with this block, since a Turtle
// file can use just the prefixes it declares itself. The blank line at the end parts it from the
// first statement.
const char* const Prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// A Turtle string literal.
std::string Quoted(const std::string& text)
{
    // Quotes and backslashes get a backslash in front, as a bare one would end the string or start
    // an escape: a"b becomes "a\"b". Every other character is copied unchanged, so the text has to
    // be a single line.
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// x with at most digits significant digits, in fixed notation where that is
// no longer (Turtle reads either), always with a point so that it reads as a
// decimal; negative zero is kept.
std::string Decimal(float x, int digits)
{
    // printf would write these as inf or nan, which Turtle does not read as numbers.
    if (!std::isfinite(x))
        throw std::runtime_error("a value that is not finite");
    char text[64];
    // The g form turns to an exponent when the number has more whole digits than the precision:
    // 440 gives "4e+02" with one digit, "4.4e+02" with two and "440" with three.
    std::snprintf(text, sizeof(text), "%.*g", digits, double(x));
    std::string s = text;
    if (s.find('e') != std::string::npos)
    {
        // Fixed notation for the same value, trailing zeros trimmed, where
        // nine decimals hold it.
        const double value = std::strtod(s.c_str(), nullptr);
        // For "4e+02" this gives "400.000000000", trimmed below to "400.". The point stops the
        // trimming, so zeros of the whole part survive. The largest float takes 39 whole digits,
        // which with sign, point and nine decimals still fits the buffer.
        std::snprintf(text, sizeof(text), "%.9f", value);
        std::string fixed = text;
        while (fixed.back() == '0')
            fixed.pop_back();
        // The comparison is with the rounded text and not with x, as rounding to the given digits
        // is intended here. 1e-10 trims to "0.", reads back as zero and so keeps its exponent.
        if (std::strtod(fixed.c_str(), nullptr) != value)
            return s; // an exponent form reads as a double in Turtle
        s = fixed;
    }
    // Handles both plain and trimmed forms: "440" becomes "440.0", "400." becomes "400.0" and "-0"
    // becomes "-0.0".
    if (s.find('.') == std::string::npos)
        s += ".0";
    else if (s.back() == '.')
        s += "0";
    return s;
}

// The shortest decimal text that reads back as x.
std::string Number(float x)
{
    // Nine significant digits tell any two floats apart, so a finite x finds its text in this
    // loop. The float nearest to 0.1 is done at one digit with "0.1", where nine digits would give
    // 0.100000001.
    for (int digits = 1; digits <= 9; ++digits)
    {
        const std::string s = Decimal(x, digits);
        // The bits are compared because == takes 0.0 and -0.0 as equal and would lose the sign.
        if (std::bit_cast<uint32_t>(std::strtof(s.c_str(), nullptr)) == std::bit_cast<uint32_t>(x))
            return s;
    }
    throw std::runtime_error("no decimal form");
}

// The typed value that normalised value v gives parameter index, as the
// processing reads it.
double TypedOf(int32_t index, float v)
{
    // One set is kept across calls to spare building it for each candidate. Just the item at index
    // is set and then read, so values left in the others by earlier calls do not matter. The
    // shared set ties this function to a single thread.
    static tParams scratch;
    scratch.Items(index).SetValue(v);
    double typed = 0.0;
    // Parameters have different value types; the conversion to double lets PortValue compare them
    // all in one way.
    VisitParam(scratch, index, [&](const auto& param) { typed = double(TypedValue(param)); });
    return typed;
}

// The port value whose text gives parameter index the normalised value v
// exactly, or failing that (a scaled real, whose typed value several
// normalised values share) the same typed value: the faceplate value with
// as few digits as will do, or else its nearest neighbours.
std::string PortValue(int32_t index, float v)
{
    // Converting to faceplate units and back may round differently, so start itself need not give
    // v again. It is the centre of the search, not the answer.
    const float start = FaceplateFromNormalised(index, v);
    std::vector<std::string> candidates;
    // The order of the candidates is the order of preference: fewest digits first, then the
    // neighbours from near to far. Coarse roundings may lie well off start, but the test below
    // drops them.
    for (int digits = 1; digits <= 9; ++digits)
        candidates.push_back(Decimal(start, digits));
    float up = start;
    float down = start;
    // Goes up to 64 adjacent floats to each side, which makes 137 candidates with the nine above.
    // nextafter is needed since the gap between floats changes with their size.
    for (int step = 0; step < 64; ++step)
    {
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
        candidates.push_back(Number(up));
        candidates.push_back(Number(down));
    }
    // Whole numbers too are written with a point: hosts receive a preset's
    // integer literals as integers, and some take every value as a float.
    std::string sameTyped;
    for (const std::string& text : candidates)
    {
        // The text is judged by what it reads back as, not by the float it was made from, since
        // the text is what the host gets.
        const float back = NormalisedFromFaceplate(index, std::strtof(text.c_str(), nullptr));
        if (std::bit_cast<uint32_t>(back) == std::bit_cast<uint32_t>(v))
            return text;
        // The first such candidate is remembered but the loop goes on, so that an exact match
        // further down the list still wins. Once one is held, the empty test also saves the calls
        // of TypedOf.
        if (sameTyped.empty() && TypedOf(index, back) == TypedOf(index, v))
            sameTyped = text;
    }
    if (!sameTyped.empty())
        return sameTyped;
    throw std::runtime_error("parameter " + std::to_string(index) + ": no port value gives " +
                             Number(v));
}

// A port symbol from a settings key: "MiddleA" gives "middle_a".
std::string SymbolOf(const std::string& key)
{
    // The result must suit CheckSymbols, which accepts small letters, digits and underscores.
    // Other characters pass through here and are refused there.
    std::string s;
    for (size_t i = 0; i < key.size(); ++i)
    {
        const char c = key[i];
        const bool upper = c >= 'A' && c <= 'Z';
        // An underscore goes in where a capital follows a small letter or a digit, so a run of
        // capitals stays together: "ZCrossings" gives "zcrossings", while "Osc2Level" would give
        // "osc2_level". The test of i keeps key[i - 1] inside the string.
        if (upper && i > 0 &&
            ((key[i - 1] >= 'a' && key[i - 1] <= 'z') || (key[i - 1] >= '0' && key[i - 1] <= '9')))
            s += '_';
        s += upper ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return s;
}

// Needs a note from 0 to NoteCount - 1, as it indexes NoteNames unchecked. A sharp is written as s
// because a symbol may not hold '#': the name "C#" gives "scale_cs".
std::string NoteSymbol(int32_t note)
{
    std::string s = "scale_";
    for (char c : NoteNames[static_cast<size_t>(note)])
        s += c == '#' ? 's' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The symbol of every control input port, by port index.
std::vector<std::string> ControlSymbols()
{
    // Sized for all ports so that a port index can be used directly. Ports that belong to no
    // parameter keep an empty string.
    std::vector<std::string> symbols(PortCount);
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        // A note set is one parameter but takes one port for each note; other kinds take a single
        // port.
        if (ParamInfo(i).Kind == pkNoteSet)
            for (int32_t n = 0; n < NoteCount; ++n)
                symbols[ScaleNotePort(n)] = NoteSymbol(n);
        else
            symbols[ParamPort(i)] = SymbolOf(ParamInfo(i).Key);
    }
    return symbols;
}

// A unit without an LV2 counterpart here gives null, on which ControlInput leaves the units line
// out. The argument must not be null, since a string is built from it so that text and not
// pointers are compared.
const char* UnitOf(const char* unit)
{
    const std::string u = unit;
    if (u == "Hz")
        return "units:hz";
    if (u == "dB")
        return "units:db";
    if (u == "%")
        return "units:pc";
    if (u == "octaves")
        return "units:oct";
    return nullptr;
}

// The port values of a parameter set, by port index (control inputs only).
std::vector<std::string> PortValues(const tParams& params)
{
    // Laid out as in ControlSymbols, so the same index gives a port's symbol and its value. Slots
    // of other ports stay empty.
    std::vector<std::string> values(PortCount);
    for (int32_t i = 0; i < ParamCount; ++i)
    {
        const float v = params.Items(i).Value();
        if (ParamInfo(i).Kind == pkNoteSet)
        {
            const TNoteSet notes = ValueToNoteSet(v);
            // The note ports can carry no more than which notes are in the set. If packing the set
            // again gives another number, the value held something that the ports would lose, so
            // the tool stops.
            if (NoteSetToValue(notes) != v)
                throw std::runtime_error("the scale's value is no note set");
            for (int32_t n = 0; n < NoteCount; ++n)
                values[ScaleNotePort(n)] = HasNote(notes, n) ? "1.0" : "0.0";
        }
        else
            values[ParamPort(i)] = PortValue(i, v);
    }
    return values;
}

// Presets count from 1, as the loops up to FactoryPresetCount do. Each call loads into a new set,
// so no value is carried from one preset to the next. The caller owns the result.
std::unique_ptr<tParams> FactorySet(int preset)
{
    auto params = std::make_unique<tParams>();
    params->LoadFromText(FactoryPresetText(preset));
    return params;
}

// Writes one port block without a separator after it; the caller adds the comma. A note of a note
// set is written as a toggle and returns early, while other parameters take range, unit and scale
// points from the parameter table.
void ControlInput(std::ostream& out, int32_t index, uint32_t port, const std::string& symbol,
                  const std::string& defaultValue)
{
    const TParamInfo& p = ParamInfo(index);
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n";
    out << "        lv2:index " << port << " ;\n        lv2:symbol " << Quoted(symbol) << " ;\n";
    if (p.Kind == pkNoteSet)
    {
        // Recovers the note from the port number, which relies on the note ports being consecutive
        // and in the order of NoteNames.
        const int32_t note = static_cast<int32_t>(port - ScaleNotePort(0));
        out << "        lv2:name "
            << Quoted(std::string(p.Label) + " " +
                      std::string(NoteNames[static_cast<size_t>(note)]))
            << " ;\n";
        out << "        lv2:default " << defaultValue << " ;\n";
        out << "        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n";
        out << "        lv2:portProperty lv2:toggled\n    ]";
        return;
    }
    const TFaceplateRange range = FaceplateRange(index);
    // The statements are collected first because several are optional, and in Turtle the last one
    // before the bracket takes no semicolon.
    std::vector<std::string> lines;
    lines.push_back("lv2:name " + Quoted(p.Label));
    lines.push_back("lv2:default " + defaultValue);
    lines.push_back("lv2:minimum " + Number(range.Min));
    lines.push_back("lv2:maximum " + Number(range.Max));
    if (const char* unit = UnitOf(p.Display.Unit); unit != nullptr)
        lines.push_back(std::string("units:unit ") + unit);
    std::vector<std::pair<int, std::string>> points;
    if (p.Display.Form == dfNames)
    {
        // The position in the table is the port value of the name. Unused places are null and
        // skipped, so the values may have gaps.
        for (int code = 0; code < MaxDisplayNames; ++code)
            if (const char* name = p.Display.Names[static_cast<size_t>(code)]; name != nullptr)
                points.emplace_back(code, name);
    }
    else if (range.Integer && p.Display.Factor != 1.0f)
    {
        // Whole steps of the display factor (the poles: 2, 4, 6).
        for (float x = range.Min; x <= range.Max; x += p.Display.Factor)
            points.emplace_back(static_cast<int>(x),
                                std::to_string(static_cast<int>(x)) + " " + p.Display.Unit);
    }
    // Scale points alone are just labels for some values; lv2:enumeration tells the host that they
    // are the choices to offer.
    if (range.Integer)
        lines.push_back(points.empty() ? "lv2:portProperty lv2:integer"
                                       : "lv2:portProperty lv2:integer , lv2:enumeration");
    for (const auto& [value, label] : points)
        lines.push_back("lv2:scalePoint [ rdfs:label " + Quoted(label) + " ; rdf:value " +
                        std::to_string(value) + " ]");
    for (size_t k = 0; k < lines.size(); ++k)
        out << "        " << lines[k] << (k + 1 < lines.size() ? " ;\n" : "\n");
    out << "    ]";
}

// extra holds the remaining statements as finished lines: a semicolon after each but the last, and
// a line break at the end, because the closing bracket follows at once.
void ControlOutput(std::ostream& out, uint32_t port, const char* symbol, const char* name,
                   const std::string& extra)
{
    out << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n";
    out << "        lv2:index " << port << " ;\n        lv2:symbol " << Quoted(symbol) << " ;\n";
    out << "        lv2:name " << Quoted(name) << " ;\n" << extra << "    ]";
}

// A control input of the note follower: no parameter of the effect, in no
// preset.
void NoteInput(std::ostream& out, uint32_t port, const char* symbol, const char* name,
               const std::string& defaultValue, const std::string& min, const std::string& max,
               const char* unit, bool integer)
{
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n";
    out << "        lv2:index " << port << " ;\n        lv2:symbol " << Quoted(symbol) << " ;\n";
    out << "        lv2:name " << Quoted(name) << " ;\n";
    // A semicolon is written where another line follows. With a unit and no integer flag, the
    // maximum gets one and the unit does not; with the flag alone, the maximum gets one and the
    // property line closes the block.
    out << "        lv2:default " << defaultValue << " ;\n        lv2:minimum " << min
        << " ;\n        lv2:maximum " << max << (unit != nullptr || integer ? " ;\n" : "\n");
    if (unit != nullptr)
        out << "        units:unit " << unit << (integer ? " ;\n" : "\n");
    if (integer)
        out << "        lv2:portProperty lv2:integer\n";
    out << "    ]";
}

// The choice of pitch detector: no parameter of the effect, in no preset.
void DetectorInput(std::ostream& out)
{
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n";
    out << "        lv2:index " << PortDetector << " ;\n        lv2:symbol \"detector\" ;\n";
    out << "        lv2:name \"Detector\" ;\n";
    out << "        rdfs:comment \"The pitch detector: the one the ZCrossings parameter picks, "
           "or the robust one (60 to 1500 Hz, few octave jumps)\" ;\n";
    // The detector codes run from 0 to PitchDetectorCount - 1, and the loop below labels each of
    // them, so a new detector appears here once it is counted and named.
    out << "        lv2:default " << int(pdAsParameters) << " ;\n        lv2:minimum 0 ;\n"
        << "        lv2:maximum " << PitchDetectorCount - 1 << " ;\n";
    out << "        lv2:portProperty lv2:integer , lv2:enumeration";
    // Each point brings the semicolon that ends the line before it, so nothing is left over after
    // the last one.
    for (int32_t d = 0; d < PitchDetectorCount; ++d)
        out << " ;\n        lv2:scalePoint [ rdfs:label "
            << Quoted(PitchDetectorName(static_cast<TPitchDetector>(d))) << " ; rdf:value " << d
            << " ]";
    out << "\n    ]";
}

std::string UiDescription()
{
    std::ostringstream out;
    out << "<" << UiUri << ">\n    a ui:X11UI ;\n";
    // A host must provide the required features to open the editor, while it may lack the optional
    // ones. The idle interface is also listed as extension data, since the editor is the side that
    // supplies the function the host calls.
    out << "    lv2:requiredFeature ui:parent , ui:idleInterface ;\n";
    out << "    lv2:optionalFeature ui:resize , ui:noUserResize ;\n";
    out << "    lv2:extensionData ui:idleInterface ;\n";
    out << "    ui:portNotification\n";
    // These must be the symbols PluginDescription gives the two status outputs; renaming a port
    // there means renaming it here and in CheckSymbols.
    const char* const notified[] = {"short_block", "collecting"};
    for (size_t i = 0; i < std::size(notified); ++i)
        out << "    [\n        ui:plugin <" << PluginUri << "> ;\n        lv2:symbol "
            << Quoted(notified[i]) << " ;\n        ui:protocol ui:floatProtocol\n    ]"
            << (i + 1 < std::size(notified) ? " ,\n" : " .\n");
    return out.str();
}

// Builds one long Turtle statement about the plug-in. Every port block but the last is followed by
// a comma, and the full stop comes after the detector, so a new port goes in before that one.
std::string PluginDescription(bool withUi)
{
    std::ostringstream out;
    out << Prefixes;
    out << "<" << PluginUri << ">\n";
    out << "    a lv2:Plugin , lv2:PitchPlugin ;\n";
    out << "    doap:name " << Quoted(product::EffectName) << " ;\n";
    out << "    rdfs:comment "
        << Quoted(std::string(product::EffectDesc) +
                  ": sing into it and two oscillators follow the pitch of the voice, snapped to a "
                  "scale if you like, through a spectral morph, a swept resonant filter and an "
                  "output stage. Mono in, mono out.")
        << " ;\n";
    out << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n";
    if (withUi)
        out << "    ui:ui <" << UiUri << "> ;\n";
    out << "    lv2:port\n";
    out << "    [\n        a lv2:InputPort , lv2:AudioPort ;\n        lv2:index " << PortAudioIn
        << " ;\n        lv2:symbol \"in\" ;\n        lv2:name \"Voice in\"\n    ] ,\n";
    out << "    [\n        a lv2:OutputPort , lv2:AudioPort ;\n        lv2:index " << PortAudioOut
        << " ;\n        lv2:symbol \"out\" ;\n        lv2:name \"Synth out\"\n    ] ,\n";

    // The first factory preset also supplies the port defaults, so a plug-in at its defaults
    // sounds as that preset.
    const std::vector<std::string> defaults = PortValues(*FactorySet(1));
    const std::vector<std::string> symbols = ControlSymbols();
    for (int32_t i = 0; i < ParamCount; ++i)
        for (uint32_t port = ParamPort(i); port < ParamPort(i + 1); ++port)
        {
            ControlInput(out, i, port, symbols[port], defaults[port]);
            out << " ,\n";
        }
    // The designation lets a host tie its own bypass switch to this port. It is no parameter, so
    // no preset writes it.
    out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " << PortEnabled
        << " ;\n        lv2:symbol \"enabled\" ;\n        lv2:name \"Enabled\" ;\n"
        << "        lv2:designation lv2:enabled ;\n        lv2:default 1 ;\n"
        << "        lv2:minimum 0 ;\n        lv2:maximum 1 ;\n"
        << "        lv2:portProperty lv2:toggled\n    ] ,\n";
    ControlOutput(out, PortLatency, "latency", "Latency",
                  "        lv2:designation lv2:latency ;\n"
                  "        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
                  "        units:unit units:frame ;\n"
                  "        lv2:minimum 0 ;\n        lv2:maximum 16384\n");
    out << " ,\n";
    ControlOutput(out, PortPitch, "pitch", "Tracked pitch",
                  "        units:unit units:hz ;\n"
                  "        lv2:minimum 0.0 ;\n        lv2:maximum 2000.0\n");
    out << " ,\n";
    ControlOutput(out, PortLevel, "level", "Input level",
                  "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0\n");
    out << " ,\n";
    ControlOutput(out, PortShortage, "short_block", "Short block length",
                  "        lv2:portProperty lv2:integer ;\n"
                  "        units:unit units:frame ;\n"
                  "        lv2:minimum 0 ;\n        lv2:maximum 8192\n");
    out << " ,\n";
    ControlOutput(out, PortCollecting, "collecting", "Collecting blocks",
                  "        lv2:portProperty lv2:toggled ;\n"
                  "        lv2:minimum 0 ;\n        lv2:maximum 1\n");
    out << " ,\n";
    // The notes the effect hears, and the settings of their follower.
    out << "    [\n        a lv2:OutputPort , atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent ;\n"
        << "        lv2:index " << PortMidiOut << " ;\n        lv2:symbol \"midi_out\" ;\n"
        << "        lv2:name \"Notes out\" ;\n"
        << "        rdfs:comment \"The notes the effect hears, with pitch bend, as late as its "
           "sound\" ;\n"
        << "        lv2:portProperty lv2:connectionOptional\n    ] ,\n";
    // Defaults come from a freshly built settings object and limits from its class constants, so
    // the ports follow any change made there.
    const tNoteFollowerSettings d;
    using TS = tNoteFollowerSettings;
    NoteInput(out, PortMinNote, "note_min_length", "Note minimum length", Number(d.MinNoteMs),
              Number(TS::MinNoteMsLowest), Number(TS::MinNoteMsHighest), "units:ms", false);
    out << " ,\n";
    NoteInput(out, PortHysteresis, "note_hysteresis", "Note hysteresis", Number(d.Hysteresis),
              Number(TS::HysteresisLowest), Number(TS::HysteresisHighest), "units:semitone12TET",
              false);
    out << " ,\n";
    NoteInput(out, PortBendRange, "bend_range", "Pitch-bend range", std::to_string(d.BendRange),
              std::to_string(TS::BendRangeLowest), std::to_string(TS::BendRangeHighest),
              "units:semitone12TET", true);
    out << " ,\n";
    NoteInput(out, PortMidiChannel, "midi_channel", "MIDI channel", std::to_string(d.Channel),
              std::to_string(TS::ChannelLowest), std::to_string(TS::ChannelHighest), nullptr, true);
    out << " ,\n";
    DetectorInput(out);
    out << " .\n";
    // The full stop above has closed the plug-in's statement; the editor is a subject of its own,
    // linked by the ui:ui line.
    if (withUi)
        out << "\n" << UiDescription();
    return out.str();
}

// Manifest and Presets both name a preset through this function, which is what ties the manifest
// entry to the values in presets.ttl.
std::string PresetUri(int i)
{
    return std::string(PresetUriPrefix) + std::to_string(i);
}

std::string Presets()
{
    std::ostringstream out;
    out << Prefixes;
    const std::vector<std::string> symbols = ControlSymbols();
    for (int i = 1; i <= FactoryPresetCount; ++i)
    {
        const std::unique_ptr<tParams> params = FactorySet(i);
        const std::vector<std::string> values = PortValues(*params);
        out << "<" << PresetUri(i) << ">\n    a pset:Preset ;\n";
        out << "    lv2:appliesTo <" << PluginUri << "> ;\n";
        out << "    rdfs:label " << Quoted(params->PresetName()) << " ;\n    lv2:port\n";
        bool first = true;
        // Covers the parameter ports alone, so loading a preset leaves the enabled switch, the
        // note follower settings and the detector as the user set them.
        for (uint32_t port = ParamPort(0); port < ParamPort(ParamCount); ++port)
        {
            // The comma goes in front of each entry but the first, so the last one can be followed
            // by the full stop.
            out << (first ? "" : " ,\n") << "    [ lv2:symbol " << Quoted(symbols[port])
                << " ; pset:value " << values[port] << " ]";
            first = false;
        }
        out << " .\n\n";
    }
    return out.str();
}

// Hosts read this file first, so it just names each subject and its binary and points to the files
// with the details. Those names must match what main writes. An empty uiBinary leaves the editor
// out, as main does for the description too.
std::string Manifest(const std::string& binary, const std::string& uiBinary)
{
    std::ostringstream out;
    out << Prefixes;
    out << "<" << PluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << binary
        << "> ;\n    rdfs:seeAlso <quillorn.ttl> .\n\n";
    if (!uiBinary.empty())
        out << "<" << UiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary
            << "> ;\n    rdfs:seeAlso <quillorn.ttl> .\n\n";
    for (int i = 1; i <= FactoryPresetCount; ++i)
        out << "<" << PresetUri(i) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << PluginUri
            << "> ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    return out.str();
}

void CheckSymbols()
{
    // The symbols that are written literally elsewhere in this file. They are entered first so
    // that a settings key that turns into one of them is refused; a new fixed port needs its
    // symbol added here.
    std::set<std::string> seen = {"in",
                                  "out",
                                  "enabled",
                                  "latency",
                                  "pitch",
                                  "level",
                                  "short_block",
                                  "collecting",
                                  "midi_out",
                                  "note_min_length",
                                  "note_hysteresis",
                                  "bend_range",
                                  "midi_channel",
                                  "detector"};
    const std::vector<std::string> symbols = ControlSymbols();
    for (uint32_t port = ParamPort(0); port < ParamPort(ParamCount); ++port)
    {
        const std::string& s = symbols[port];
        // The empty test comes first to guard s[0]. It also catches a parameter port for which
        // ControlSymbols filled in nothing.
        bool valid = !s.empty() && !(s[0] >= '0' && s[0] <= '9');
        for (char c : s)
            valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
        // insert reports false for a symbol already present. The keys "MiddleA" and "Middle_A"
        // would both give "middle_a", and the second would stop the build here.
        if (!valid || !seen.insert(s).second)
            throw std::runtime_error("port symbol '" + s + "' is not a unique C identifier");
    }
}

void Write(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends as they are, so the files come out the same on every platform.
    // An existing file is replaced.
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing flushes what is still buffered, so it has to come before the test for a failed last
    // write to be noticed. A file that did not open fails the same test.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong arguments and 1 a failure while generating, so a build can tell them
    // apart.
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr,
                     "usage: lv2ttl OUTPUT_FOLDER BINARY_FILE_NAME [UI_BINARY_FILE_NAME]\n");
        return 2;
    }
    try
    {
        // Runs before any file is touched, so a bad symbol leaves the output folder as it was.
        CheckSymbols();
        const std::string folder = argv[1];
        // An empty third argument counts as no editor, just like a missing one.
        const std::string uiBinary = argc == 4 ? argv[3] : "";
        // Each text is complete before Write opens its file, so an error while building one does
        // not leave that file half written. Files finished earlier stay in place.
        Write(folder + "/manifest.ttl", Manifest(argv[2], uiBinary));
        Write(folder + "/quillorn.ttl", PluginDescription(!uiBinary.empty()));
        Write(folder + "/presets.ttl", Presets());
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "lv2ttl: %s\n", e.what());
        return 1;
    }
}
