// The toolkit's further controls: panel, button with picture, spin edit, tab control and sheets.
#pragma once

#include <string>
#include <vector>

#include "ui/win32/ScopedGdi.h"
#include "ui/win32/StdCtrls.h"

namespace kagiroku {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A container with a frame: an optional single border line, an outer bevel,
// a band of BorderWidth in the face colour, and an inner bevel.
class TPanel : public TControl {
public:
    TPanel(TControl* parent, int id, const TBounds& bounds);
    TBevelCut BevelInner = TBevelCut::bvNone;
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    int BevelWidth = 1;
    int BorderWidth = 0;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
};

// A push button with a picture left of its caption. The picture's
// lower-left pixel colour is drawn transparent; at higher resolutions the
// picture of the size of the resolution (NAME32, NAME40, NAME48, NAME64) is
// drawn with its alpha instead.
class TBitBtn : public TButton {
public:
    TBitBtn(TControl* parent, int id, const TBounds& bounds, const std::string& caption);
    ~TBitBtn() override;
    int Spacing = 4;
    // Loads the picture from the program's bitmap resource of that name.
    void LoadGlyph(const char* resourceName);
    const std::string& GlyphName() const { return glyphName_; }
    void ScaleToDpi() override;

protected:
    bool DrawItem(const DRAWITEMSTRUCT& item) override;

private:
    ScopedBitmap glyph_;
    std::string glyphName_;
};

// A numeric edit with up and down buttons. Value reads the text as a number
// (MinValue when it is none); setting it keeps it within MinValue..MaxValue,
// and a typed value is brought into that range when the focus leaves.
class TSpinEdit : public TEdit {
public:
    TSpinEdit(TControl* parent, int id, const TBounds& bounds);
    int MinValue = 0;
    int MaxValue = 100;
    int Value() const;
    void SetValue(int value);
    // Runs when the text changes, typed or set.
    TNotifyEvent OnChange;

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void CommandNotify(WORD code) override;

private:
    int CheckValue(int value) const;
    HWND upDown_ = nullptr;
};

class TPageControl;

// One page of a tab control; its controls are shown while it is active.
class TTabSheet : public TControl {
public:
    TTabSheet(TPageControl* owner, int id, const std::string& caption);
};

// A tab control whose pages fill its display area.
class TPageControl : public TControl {
public:
    TPageControl(TControl* parent, int id, const TBounds& bounds);
    // Runs after the user picked another tab (mouse, keyboard, Ctrl+Tab).
    TNotifyEvent OnChange;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    int ActivePageIndex() const;
    TTabSheet* ActivePage() const;
    // The caption on a page's tab.
    void SetPageCaption(int index, const std::string& caption);
    // Makes a page active from code; runs no OnChange.
    void SetActivePageIndex(int index);
    // Moves to the next or previous page as the user would (runs OnChange).
    void SelectNextPage(bool forward);

protected:
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool NotifyNotify(NMHDR* header, LRESULT& result) override;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet* page, const std::string& caption);
    TBounds PageBounds() const;
    void ShowActivePage();
    std::vector<TTabSheet*> pages_;
};

}  // namespace kagiroku
