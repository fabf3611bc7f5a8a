#include "engine/tNoteFollower.h"

#include "engine/tQuillorn.h"

#include <algorithm>
#include <cmath>

namespace quillorn
{

namespace
{

constexpr int32_t BendCentre = 8192;
// The most that the pitch of a note about to start may move over its
// minimum length, in semitones: more than detection jitter and a vibrato
// fading in, less than a scoop or a slide passing through.
constexpr double SteadySpread = 0.2;
constexpr int32_t BendHighest = 16383;
constexpr uint8_t NoteOffVelocity = 64;

// Registered parameter numbers and the controllers that carry them.
constexpr uint8_t CcDataEntry = 6;
constexpr uint8_t CcDataEntryFine = 38;
constexpr uint8_t CcRpnFine = 100;
constexpr uint8_t CcRpnCoarse = 101;
constexpr uint8_t RpnNull = 127;

// Velocity 1..127 over the 40 dB below a full-scale level.
uint8_t VelocityOf(float level) noexcept
{
    constexpr double RangeDb = 40.0;
    const double db = level > 0.0f ? 20.0 * std::log10(double(level)) : -RangeDb;
    const double share = std::clamp((db + RangeDb) / RangeDb, 0.0, 1.0);
    return static_cast<uint8_t>(1 + std::lrint(126.0 * share));
}

} // namespace

tNoteFollower::tBlock tNoteFollower::LastBlockOf(const tQuillorn& effect, int64_t start,
                                                 int32_t latency) noexcept
{
    tBlock b;
    b.Points = &effect.ControlPoint(0);
    b.PointCount = effect.PointCount();
    b.Start = start;
    b.Latency = latency;
    b.Hop = HopFor(effect.RateFactor());
    b.SampleRate = effect.GetSampleRate();
    // The engine's own threshold: a fifteenth of the tracking setting.
    b.Threshold = effect.Params().Typed<piFollowThrsh>() / 15.0f;
    b.ScaleNotes = effect.Params().Typed<piScaleStr>();
    b.MiddleA = effect.Params().Typed<piMiddleA>();
    return b;
}

tNoteFollower::tNoteFollower() noexcept : tNoteFollower(tNoteFollowerSettings{}) {}

tNoteFollower::tNoteFollower(const tNoteFollowerSettings& settings) noexcept
    : FSettings(settings.Clamped())
{
}

void tNoteFollower::SetSettings(const tNoteFollowerSettings& settings) noexcept
{
    const tNoteFollowerSettings s = settings.Clamped();
    if (s.Channel != FSettings.Channel || s.BendRange != FSettings.BendRange)
        FRestart = true;
    FSettings = s;
}

void tNoteFollower::Reset() noexcept
{
    FRestart = false;
    FNeedRange = true;
    FHaveBlock = false;
    FHorizon = 0;
    FNote = -1;
    FLastBend = -1;
    FCandidate = -1;
    FHeldCount = 0;
    FHead = 0;
    FCount = 0;
    FLastTime = INT64_MIN;
    FLastTaken = INT64_MIN;
    FDropped = 0;
    FTakenNote = -1;
}

void tNoteFollower::Feed(const tBlock& b) noexcept
{
    if (b.Points == nullptr || b.PointCount <= 0 || b.SampleRate <= 0)
        return;
    FHorizon = b.Start + b.Latency;
    FHysteresis = FSettings.Hysteresis;
    FMinSamples = double(FSettings.MinNoteMs) * 0.001 * b.SampleRate;
    FHop = std::max<int32_t>(1, b.Hop);
    FNoteOffset = b.MiddleA > 0.0f && std::isfinite(b.MiddleA)
                      ? 12.0 * std::log2(double(b.MiddleA) / 440.0)
                      : 0.0;

    if (FRestart)
    {
        EndNote(FHorizon);
        FNeedRange = true;
        FLastBend = -1;
        FRestart = false;
    }
    // Another scale or middle A gives other notes: the sounding one ends.
    if (FHaveBlock && (b.ScaleNotes != FScaleNotes || b.MiddleA != FMiddleA))
        EndNote(FHorizon);
    FScaleNotes = b.ScaleNotes;
    FMiddleA = b.MiddleA;
    FHaveBlock = true;

    const double rate = b.SampleRate;
    const int32_t points = std::min(b.PointCount, ControlPointCapacity - 1);
    for (int32_t k = 1; k <= points; ++k)
    {
        const tControlPoint& p = b.Points[k];
        const int64_t time = FHorizon + p.Position;
        double pitch = 0.0;
        // Voiced as the engine counts it: strictly above the threshold, with
        // a period.
        bool voiced = p.Level > b.Threshold && p.Period > 1e-20f && std::isfinite(p.Period);
        double step = 0.0;
        if (voiced)
        {
            pitch = 69.0 + 12.0 * std::log2(rate / double(p.Period) / 440.0);
            const double note = pitch - FNoteOffset;
            voiced = std::isfinite(note) && note >= -0.5 && note < 127.5;
            // A period of one sample more or less: what a detector that
            // counts whole samples cannot tell apart.
            step = p.Period > 2.0f ? 12.0 * std::log2(double(p.Period) / (p.Period - 1.0)) : 1.0;
        }
        Frame(time, voiced, pitch, p.Level, step);
    }
}

void tNoteFollower::Frame(int64_t time, bool voiced, double pitch, float level,
                          double step) noexcept
{
    if (!voiced)
    {
        ReleaseHeld(FHeldCount);
        if (FNote >= 0)
            SendNoteOff(time);
        return;
    }
    const double grid = pitch - FNoteOffset; // note number counted from middle A
    const double zone = 0.5 + FHysteresis;
    if (FNote >= 0 && std::fabs(grid - FNote) <= zone)
    {
        // Back at the sounding note: what strayed was part of it.
        ReleaseHeld(FHeldCount);
        SendBend(time, pitch - FNote);
        return;
    }
    // A note not yet started has no hysteresis: the nearest note is the
    // candidate. Its stable time counts from the first of the latest frames
    // that round to it and lie within SteadySpread (and a period step) of
    // each other, so that a pitch still moving (a scoop, a slide) is not
    // taken for the note it passes.
    HoldFrame(time, pitch, level);
    const auto nearest = static_cast<int32_t>(std::lrint(grid));
    if (nearest != FCandidate ||
        std::max(FCandidateHigh, pitch) - std::min(FCandidateLow, pitch) > SteadySpread + step)
    {
        FCandidate = nearest;
        FCandidateFirst = FHeldCount - 1;
        FCandidateLow = pitch;
        FCandidateHigh = pitch;
    }
    FCandidateLow = std::min(FCandidateLow, pitch);
    FCandidateHigh = std::max(FCandidateHigh, pitch);
    const int64_t stable = time - FHeld[static_cast<size_t>(FCandidateFirst)].Time + FHop;
    if (double(stable) >= FMinSamples)
        StartNote();
}

void tNoteFollower::HoldFrame(int64_t time, double pitch, float level) noexcept
{
    // A full hold gives up its oldest frame.
    if (FHeldCount == HeldFrameCapacity)
    {
        ReleaseHeld(1);
        if (FCandidate >= 0)
            FCandidateFirst = std::max(0, FCandidateFirst - 1);
    }
    FHeld[static_cast<size_t>(FHeldCount)] = {time, pitch, level};
    ++FHeldCount;
}

void tNoteFollower::ReleaseHeld(int32_t count) noexcept
{
    count = std::min(count, FHeldCount);
    if (FNote >= 0)
        for (int32_t i = 0; i < count; ++i)
            SendBend(FHeld[static_cast<size_t>(i)].Time,
                     FHeld[static_cast<size_t>(i)].Pitch - FNote);
    std::copy(FHeld.begin() + count, FHeld.begin() + FHeldCount, FHeld.begin());
    FHeldCount -= count;
    if (FHeldCount == 0)
        FCandidate = -1;
}

void tNoteFollower::StartNote() noexcept
{
    const int32_t note = FCandidate;
    // The note begins with the earliest run of held frames that its bend
    // range reaches.
    int32_t first = FCandidateFirst;
    while (first > 0 &&
           std::fabs(FHeld[static_cast<size_t>(first - 1)].Pitch - note) <= FSettings.BendRange)
        --first;
    ReleaseHeld(first);
    float level = 0.0f;
    for (int32_t i = 0; i < FHeldCount; ++i)
        level = std::max(level, FHeld[static_cast<size_t>(i)].Level);
    const int64_t start = FHeld[0].Time;
    if (FNote >= 0)
        SendNoteOff(start);
    // The bend range goes with the first note of a stream, so that a
    // receiver connected after the stream began still hears it.
    if (FNeedRange)
    {
        SendRegisteredRange(start);
        FNeedRange = false;
    }
    SendBend(start, FHeld[0].Pitch - note);
    if (Append(start, static_cast<uint8_t>(tMidiEvent::NoteOn | ChannelByte()),
               static_cast<uint8_t>(note), VelocityOf(level), 1))
    {
        FNote = note;
        FNoteChannel = ChannelByte();
        for (int32_t i = 1; i < FHeldCount; ++i)
            SendBend(FHeld[static_cast<size_t>(i)].Time,
                     FHeld[static_cast<size_t>(i)].Pitch - note);
    }
    FHeldCount = 0;
    FCandidate = -1;
}

void tNoteFollower::EndNote(int64_t at) noexcept
{
    FHeldCount = 0;
    FCandidate = -1;
    if (FNote >= 0)
        SendNoteOff(at);
}

void tNoteFollower::Stop(int64_t at) noexcept
{
    // What the events kept leave sounding, from what the taken ones left.
    int32_t note = FTakenNote;
    uint8_t channel = FTakenChannel;
    int32_t kept = 0;
    for (; kept < FCount; ++kept)
    {
        const tMidiEvent& e = Pending(kept);
        if (e.Time >= at)
            break;
        if (e.Kind() == tMidiEvent::NoteOn && e.Data[2] > 0)
        {
            note = e.Data[1];
            channel = e.Channel();
        }
        else if ((e.Kind() == tMidiEvent::NoteOff || e.Kind() == tMidiEvent::NoteOn) &&
                 e.Data[1] == note && e.Channel() == channel)
            note = -1;
    }
    FCount = kept;
    // The note-off goes at at itself, after what was kept or taken.
    FLastTime = std::max(kept > 0 ? Pending(kept - 1).Time : INT64_MIN, FLastTaken);
    FHorizon = INT64_MIN;
    FNote = note;
    FNoteChannel = channel;
    EndNote(at);
    FNeedRange = true;
    FHaveBlock = false;
    FLastBend = -1;
}

bool tNoteFollower::Take(int64_t before, tMidiEvent& event) noexcept
{
    if (FCount == 0 || FEvents[static_cast<size_t>(FHead)].Time >= before)
        return false;
    event = FEvents[static_cast<size_t>(FHead)];
    FHead = (FHead + 1) % EventCapacity;
    --FCount;
    FLastTaken = event.Time;
    if (event.Kind() == tMidiEvent::NoteOn && event.Data[2] > 0)
    {
        FTakenNote = event.Data[1];
        FTakenChannel = event.Channel();
    }
    else if ((event.Kind() == tMidiEvent::NoteOff || event.Kind() == tMidiEvent::NoteOn) &&
             event.Data[1] == FTakenNote && event.Channel() == FTakenChannel)
        FTakenNote = -1;
    return true;
}

void tNoteFollower::SendRegisteredRange(int64_t at) noexcept
{
    const auto cc = static_cast<uint8_t>(tMidiEvent::ControlChange | ChannelByte());
    // Registered parameter 0, pitch-bend sensitivity: semitones, no cents;
    // then the null parameter, so that later data entries change nothing.
    Append(at, cc, CcRpnCoarse, 0, 2);
    Append(at, cc, CcRpnFine, 0, 2);
    Append(at, cc, CcDataEntry, static_cast<uint8_t>(FSettings.BendRange), 2);
    Append(at, cc, CcDataEntryFine, 0, 2);
    Append(at, cc, CcRpnCoarse, RpnNull, 2);
    Append(at, cc, CcRpnFine, RpnNull, 2);
}

void tNoteFollower::SendBend(int64_t at, double deviation) noexcept
{
    const double steps = deviation / FSettings.BendRange * BendCentre;
    const int32_t value = std::clamp(
        BendCentre + static_cast<int32_t>(std::lrint(std::clamp(steps, -16384.0, 16384.0))), 0,
        BendHighest);
    if (value == FLastBend)
        return;
    const auto status = static_cast<uint8_t>(tMidiEvent::PitchBend | ChannelByte());
    const auto low = static_cast<uint8_t>(value & 0x7F);
    const auto high = static_cast<uint8_t>(value >> 7);
    // A bend that would follow another at the same time replaces it.
    if (FCount > 0)
    {
        tMidiEvent& last = FEvents[static_cast<size_t>((FHead + FCount - 1) % EventCapacity)];
        if (last.Data[0] == status && last.Time == EmitTime(at))
        {
            last.Data[1] = low;
            last.Data[2] = high;
            FLastBend = value;
            return;
        }
    }
    if (Append(at, status, low, high, 2))
        FLastBend = value;
}

void tNoteFollower::SendNoteOff(int64_t at) noexcept
{
    Append(at, static_cast<uint8_t>(tMidiEvent::NoteOff | FNoteChannel),
           static_cast<uint8_t>(FNote), NoteOffVelocity, 0);
    FNote = -1;
}

int64_t tNoteFollower::EmitTime(int64_t at) const noexcept
{
    return std::max({at, FLastTime, FLastTaken});
}

bool tNoteFollower::Append(int64_t at, uint8_t status, uint8_t data1, uint8_t data2,
                           int32_t roomLeft) noexcept
{
    if (EventCapacity - FCount <= roomLeft)
    {
        ++FDropped;
        return false;
    }
    const int64_t time = EmitTime(at);
    FEvents[static_cast<size_t>((FHead + FCount) % EventCapacity)] =
        tMidiEvent::Make(time, status, data1, data2);
    ++FCount;
    FLastTime = time;
    return true;
}

} // namespace quillorn
