// Writes the benchmarks' input as raw little-endian 32-bit floats: the
// voice-like test signal, and with two channels that voice on the left and a
// 110 Hz sawtooth carrier (amplitude 0.5) on the right, as vocoders take it.
// Usage: voice_input RATE SECONDS CHANNELS OUT.raw

#include "reliability/VoiceLike.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: voice_input RATE SECONDS CHANNELS OUT.raw\n");
        return 2;
    }
    const int rate = std::atoi(argv[1]);
    const double seconds = std::atof(argv[2]);
    const int channels = std::atoi(argv[3]);
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr || rate <= 0 || (channels != 1 && channels != 2))
        return 2;
    quillorn::testing::TVoiceLike voice(rate, 2024);
    const long frames = static_cast<long>(seconds * rate);
    std::vector<float> buffer;
    double phase = 0.0;
    for (long i = 0; i < frames; ++i)
    {
        buffer.push_back(voice.Next());
        if (channels == 2)
        {
            buffer.push_back(static_cast<float>(0.5 * (2.0 * phase - 1.0)));
            phase += 110.0 / rate;
            if (phase >= 1.0)
                phase -= 1.0;
        }
        if (buffer.size() >= 65536 || i + 1 == frames)
        {
            std::fwrite(buffer.data(), sizeof(float), buffer.size(), out);
            buffer.clear();
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
