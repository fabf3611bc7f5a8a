#pragma once
// A list of texts that reports its changes: OnChange fires after every change
// of the list (adding, inserting, deleting, replacing, clearing a non-empty
// list, assigning different texts). Between BeginUpdate and the matching
// EndUpdate the notification is held back and fires once at the end if the
// list changed meanwhile. Copying a list copies its texts only: the change
// handler belongs to the owner of each list. Indexes outside 0..Count()-1 are
// ignored by the changing operations and read as an empty text.
// Thread: [ui].

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn
{

class TStringList
{
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string_view> texts);
    TStringList(const TStringList& other) : FItems(other.FItems) {}
    TStringList& operator=(const TStringList& other); // same as Assign

    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void SetStrings(int index, std::string_view text);

    void Add(std::string_view text);
    void Insert(int index, std::string_view text); // index Count() appends
    void Delete(int index);
    void Clear();
    void Assign(const TStringList& source);
    void Assign(std::initializer_list<std::string_view> texts);
    int IndexOf(std::string_view text) const; // -1 when absent

    void BeginUpdate();
    void EndUpdate();

    std::function<void()> OnChange;

private:
    void Changed();

    std::vector<std::string> FItems;
    int FUpdating = 0;
    bool FChangedWhileUpdating = false;
};

} // namespace quillorn
