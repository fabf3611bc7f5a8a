#pragma once
// A font description: face name, height, weight and text colour. Heights
// follow the Windows convention: a negative height is the character height
// (the cell without its internal leading), a positive one the cell height; the
// editor's "MS Sans Serif" at -11 is 8 points at 96 pixels per inch. The
// glyphs come from the font tables (TGlyphFont), looked up by name, height and
// weight when text is measured or drawn.
//
// OnChange fires after every change of a value (not when a value is set to
// what it already was). Copying a font copies its values only: the change
// handler belongs to the owner of each font. Thread: [ui].

#include "platform/ui/TColour.h"

#include <functional>
#include <string>
#include <string_view>

namespace quillorn
{

class TFont
{
public:
    static constexpr std::string_view DefaultName = "MS Sans Serif";
    static constexpr int DefaultHeight = -11;

    TFont() = default;
    TFont(const TFont& other);
    TFont& operator=(const TFont& other); // same as Assign

    const std::string& Name() const { return FName; }
    void SetName(std::string_view name);
    int Height() const { return FHeight; }
    void SetHeight(int height);
    bool Bold() const { return FBold; }
    void SetBold(bool bold);
    TColour Colour() const { return FColour; }
    void SetColour(TColour colour);

    // Takes all values of source; OnChange fires once if any differed.
    void Assign(const TFont& source);
    bool SameAs(const TFont& other) const;

    std::function<void()> OnChange;

private:
    void Changed();

    std::string FName{DefaultName};
    int FHeight = DefaultHeight;
    bool FBold = false;
    TColour FColour = clWindowText;
};

} // namespace quillorn
