/*
 * Keeps the list of live forms and the arithmetic between a form's outer size and its client area.
 * The constructor enters a form in the list and the destructor takes it out; FindForm and
 * UniqueName search it. The frame methods depend on the current border style, so a change of style
 * has to measure the client area first. DefineProperties reads stream values that are not
 * published as properties.
 */
#include "pageplayer/toolkit/Forms.h"

#include "pageplayer/toolkit/Filer.h"

#include <algorithm>

namespace {

// Made by the first form's constructor or the first search, whichever comes first, and kept in
// order of creation.
std::vector<TCustomForm*>& FormList() {
    static std::vector<TCustomForm*> forms;
    return forms;
}

} // namespace

void TControlScrollBar::Assign(const TPersistent* source) {
    auto* bar = qobject_cast<const TControlScrollBar*>(source);
    // A source that is no scroll bar, null included, is left to the base class.
    if (!bar)
        return TPersistent::Assign(source);
    ButtonSize = bar->ButtonSize;
    Color = bar->Color;
    Increment = bar->Increment;
    Margin = bar->Margin;
    ParentColor = bar->ParentColor;
    Position = bar->Position;
    Range = bar->Range;
    Size = bar->Size;
    Smooth = bar->Smooth;
    Style = bar->Style;
    ThumbSize = bar->ThumbSize;
    Tracking = bar->Tracking;
    Visible = bar->Visible;
}

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) {
    FVisible = false;
    FParentFont = false;
    FParentColor = false;
    FColor = clBtnFace;
    SetBounds(0, 0, 320, 240);
    // The form is listed before it has a name and before a derived constructor has run.
    FormList().push_back(this);
}

TCustomForm::~TCustomForm() {
    auto& forms = FormList();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

const std::vector<TCustomForm*>& TCustomForm::Forms() { return FormList(); }

TCustomForm* TCustomForm::FindForm(std::string_view name, const TCustomForm* except) {
    // With several matches the form created first wins.
    for (auto* form : FormList())
        if (form != except && SameText(::View(form->GetName()), name))
            return form;
    return nullptr;
}

// Reserves nothing: until the result is set as a form's name, a second call gives the same answer.
QByteArray TCustomForm::UniqueName(const QByteArray& name, const TCustomForm* except) {
    QByteArray result = name;
    // Counts from the original name, so with Main and Main_1 taken the result is Main_2, not
    // Main_1_1.
    for (int i = 1; FindForm(::View(result), except); ++i)
        result = QByteArray::fromStdString(Format("%s_%d", ::View(name), i));
    return result;
}

void TCustomForm::SetBorderStyle(Tk::TFormBorderStyle style) {
    // Measured before FBorderStyle changes, since the frame size follows the style. A 320 by 240
    // bsSizeable form has a client area of 312 by 213; changed to bsToolWindow it becomes 318 by
    // 235.
    int clientWidth = GetClientWidth(), clientHeight = GetClientHeight();
    FBorderStyle = style;
    SetBounds(FLeft, FTop, clientWidth + FrameWidth(), clientHeight + FrameHeight());
}

int TCustomForm::FrameWidth() const {
    switch (FBorderStyle) {
    case Tk::TFormBorderStyle::bsNone: return 0;
    case Tk::TFormBorderStyle::bsSizeable:
    case Tk::TFormBorderStyle::bsSizeToolWin: return 8;
    default: return 6;
    }
}

// The first term is the style's FrameWidth; the second is height that the width has no counterpart
// for.
int TCustomForm::FrameHeight() const {
    switch (FBorderStyle) {
    case Tk::TFormBorderStyle::bsNone: return 0;
    case Tk::TFormBorderStyle::bsToolWindow: return 6 + 16;
    case Tk::TFormBorderStyle::bsSizeToolWin: return 8 + 16;
    case Tk::TFormBorderStyle::bsSizeable: return 8 + 19;
    default: return 6 + 19;
    }
}

// FMenu is held as a TComponent pointer, hence the cast; the result is null when no menu is set or
// it has been destroyed.
TMainMenu* TCustomForm::GetMenu() const { return qobject_cast<TMainMenu*>(FMenu.data()); }

void TCustomForm::SetMenu(TMainMenu* menu) { FMenu = menu; }

void TCustomForm::DefineProperties(TFiler& filer) {
    TScrollingWinControl::DefineProperties(filer);
    filer.DefineProperty("TextHeight", [this](TReader& reader) { FTextHeight = reader.ReadInteger(); });
    // Has no field of its own: the value read becomes ParentFont.
    filer.DefineProperty("IgnoreFontProperty", [this](TReader& reader) { SetParentFont(reader.ReadBoolean()); });
}
