#include "platform/ui/TFont.h"

namespace quillorn
{

TFont::TFont(const TFont& other)
    : FName(other.FName), FHeight(other.FHeight), FBold(other.FBold), FColour(other.FColour)
{
}

TFont& TFont::operator=(const TFont& other)
{
    Assign(other);
    return *this;
}

void TFont::SetName(std::string_view name)
{
    if (FName == name)
        return;
    FName = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (FHeight == height)
        return;
    FHeight = height;
    Changed();
}

void TFont::SetBold(bool bold)
{
    if (FBold == bold)
        return;
    FBold = bold;
    Changed();
}

void TFont::SetColour(TColour colour)
{
    if (FColour == colour)
        return;
    FColour = colour;
    Changed();
}

void TFont::Assign(const TFont& source)
{
    if (this == &source || SameAs(source))
        return;
    FName = source.FName;
    FHeight = source.FHeight;
    FBold = source.FBold;
    FColour = source.FColour;
    Changed();
}

bool TFont::SameAs(const TFont& other) const
{
    return FName == other.FName && FHeight == other.FHeight && FBold == other.FBold &&
           FColour == other.FColour;
}

void TFont::Changed()
{
    if (OnChange)
        OnChange();
}

} // namespace quillorn
