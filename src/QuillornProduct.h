#pragma once
// Facts about the product that hosts and users see. Kept in one place.

namespace quillorn::product
{

inline constexpr const char* EffectName = "Quillorn";
inline constexpr const char* EffectDesc = "Voice-controlled synthesiser";
inline constexpr const char* EffectHelpFile = "Quillorn.htm";
inline constexpr const char* PropertiesName = "Quillorn_Settings";

// Fixed class identifiers: never change them, hosts find the effect by them.
inline constexpr const char* EffectCLSID = "{9C2FD6A9-1556-4204-B7B4-52F9247006C7}";
inline constexpr const char* PropertiesCLSID = "{D231C953-9FB2-4582-AE92-32ADCE614492}";

// Client size of the editor window, in pixels.
inline constexpr int EditorClientWidth = 829;
inline constexpr int EditorClientHeight = 387;

// The texts of the editor's logo panel: the version, the notice line and the
// web-address line.
inline constexpr const char* EditorVersion = "V2.2";
inline constexpr const char* EditorNotice = "The Quillorn synthesiser, free software";
inline constexpr const char* EditorWebAddress = "quillorn.example";

} // namespace quillorn::product
