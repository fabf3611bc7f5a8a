/*
 * Keeps an ordered list of strings and sends each effective edit through Changed, which calls
 * OnChange at once or, while an update bracket is open, only notes that a change happened. Edits
 * that would alter nothing return before they get there. The constructors fill FItems directly and
 * so notify nobody.
 */
#include "platform/ui/TStringList.h"

#include <algorithm>

namespace quillorn
{

namespace
{
// Strings returns a reference, so an index out of range needs an object that outlives the call.
const std::string EmptyText;
}

TStringList::TStringList(std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        FItems.emplace_back(text);
}

TStringList& TStringList::operator=(const TStringList& other)
{
    Assign(other);
    return *this;
}

const std::string& TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count())
        return EmptyText;
    return FItems[static_cast<std::size_t>(index)];
}

void TStringList::SetStrings(int index, std::string_view text)
{
    if (index < 0 || index >= Count() || FItems[static_cast<std::size_t>(index)] == text)
        return;
    FItems[static_cast<std::size_t>(index)] = text;
    Changed();
}

void TStringList::Add(std::string_view text)
{
    FItems.emplace_back(text);
    Changed();
}

void TStringList::Insert(int index, std::string_view text)
{
    // Count() itself is valid here, unlike in Delete: with 3 items, index 3 appends and index 4 is
    // ignored.
    if (index < 0 || index > Count())
        return;
    FItems.emplace(FItems.begin() + index, text);
    Changed();
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

void TStringList::Assign(const TStringList& source)
{
    if (this == &source || FItems == source.FItems)
        return;
    FItems = source.FItems;
    Changed();
}

void TStringList::Assign(std::initializer_list<std::string_view> texts)
{
    // Going through the other overload keeps its comparison, so equal texts cause no notification.
    Assign(TStringList(texts));
}

int TStringList::IndexOf(std::string_view text) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), text);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TStringList::BeginUpdate()
{
    ++FUpdating;
}

void TStringList::EndUpdate()
{
    if (FUpdating == 0)
        return;
    // Brackets nest: after two BeginUpdate calls the first EndUpdate goes from 2 to 1 and stays
    // quiet, the second reaches 0 and reports.
    if (--FUpdating == 0 && FChangedWhileUpdating)
    {
        // Cleared before the handler runs, so a bracket opened inside the handler starts without a
        // leftover change.
        FChangedWhileUpdating = false;
        Changed();
    }
}

void TStringList::Changed()
{
    if (FUpdating > 0)
    {
        FChangedWhileUpdating = true;
        return;
    }
    if (OnChange)
        OnChange();
}

} // namespace quillorn
