// quillorn: a command-line host of the plug-in library.

#include "QuillornLibrary.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace quillorn;

namespace
{

std::string Text(decltype(&::DelphiEffectName) f)
{
    char buffer[256];
    f(buffer, 255);
    return buffer;
}

std::string GuidText(decltype(&::DelphiEffectCLSID) f)
{
    uint8_t g[16];
    f(g);
    char s[40];
    std::snprintf(s, sizeof(s),
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g[3],
                  g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12], g[13],
                  g[14], g[15]);
    return s;
}

int Info(const TQuillornExports& api)
{
    std::printf("Effect name      %s\n", Text(api.EffectName).c_str());
    std::printf("Description      %s\n", Text(api.EffectDesc).c_str());
    std::printf("Help file        %s\n", Text(api.EffectHelpFile).c_str());
    std::printf("Property page    %s\n", Text(api.PropertiesName).c_str());
    std::printf("Effect CLSID     %s\n", GuidText(api.EffectCLSID).c_str());
    std::printf("Properties CLSID %s\n", GuidText(api.PropertiesCLSID).c_str());
    std::printf("Interface        %d\n", api.DDXSDKVersion());
    const QuillornEffect fx = api.CreateEffect();
    std::printf("Parameters\n");
    for (int i = 0; i < 26; ++i)
        std::printf("  %2d  %g\n", i, static_cast<double>(api.GetParameter(fx, i)));
    api.FreeEffect(fx);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string libraryPath =
        TQuillornLibrary::ExecutableFolder() + TQuillornLibrary::DefaultFileName();
    std::string command = "info";
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--library") == 0 && i + 1 < argc)
            libraryPath = argv[++i];
        else
            command = argv[i];
    }
    TQuillornLibrary library;
    if (!library.Load(libraryPath))
    {
        std::fprintf(stderr, "quillorn: %s\n", library.Error().c_str());
        return 1;
    }
    if (command == "info")
        return Info(library.Exports());
    std::fprintf(stderr, "quillorn: unknown command '%s'\n", command.c_str());
    return 2;
}
