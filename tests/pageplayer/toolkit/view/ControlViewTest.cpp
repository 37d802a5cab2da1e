/*
 * Checks how a tree of toolkit controls is mirrored by a tree of Qt widgets. A test builds a form,
 * calls CreateViews once, then compares the widgets' order, geometry and parents with the
 * controls. Changes made after that call must reach the existing widgets without a second call. A
 * further test covers choosing a widget type by the control's class.
 */
#include "pageplayer/toolkit/ControlView.h"

#include "pageplayer/toolkit/Buttons.h"
#include "pageplayer/toolkit/ExtCtrls.h"
#include "pageplayer/toolkit/Forms.h"
#include "pageplayer/toolkit/StdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

namespace {

// The statics are built on the first call and kept for later ones, since Qt allows one application
// object at a time. QApplication holds on to argc and argv, so they must outlive it.
void NeedApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

// The widgets on a parent widget from bottom to top.
std::vector<std::string> Stack(QWidget* parent) {
    std::vector<std::string> names;
    // Qt keeps children() in stacking order, and raising or lowering a widget moves it in that
    // list.
    for (QObject* child : parent->children())
        if (auto* widget = qobject_cast<TControlWidget*>(child))
            names.push_back(widget->objectName().toStdString());
    return names;
}

// The form is passed as owner, while parent decides where the control sits, so "Inner" is owned by
// the form but lies on the panel.
template <class T>
T* Add(TForm& form, TWinControl* parent, const char* name) {
    auto* control = new T(&form);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

TEST(ControlView, WidgetsFollowPlaceAndChildOrder) {
    NeedApplication();
    TForm form(nullptr);
    form.SetName("Form");
    form.SetBorderStyle(Tk::TFormBorderStyle::bsSingle);
    form.SetBounds(10, 20, 300, 200);
    auto* button = Add<TButton>(form, &form, "Btn");
    auto* a = Add<TLabel>(form, &form, "A");
    auto* panel = Add<TPanel>(form, &form, "Pan");
    auto* b = Add<TLabel>(form, &form, "B");
    Add<TLabel>(form, panel, "Inner");
    a->SetBounds(5, 6, 70, 20);

    TControlWidget* window = CreateViews(form);
    EXPECT_EQ(window->geometry(), QRect(10, 20, form.GetClientWidth(), form.GetClientHeight()));
    EXPECT_FALSE(window->isVisible());  // showing a window is the program's to say
    // Creation order was Btn, A, Pan, B, yet both labels come out below the button and the panel,
    // keeping their own order within each group.
    EXPECT_EQ(Stack(window), (std::vector<std::string>{"A", "B", "Btn", "Pan"}));
    EXPECT_EQ(WidgetOf(*a)->geometry(), QRect(5, 6, 70, 20));
    EXPECT_EQ(Stack(WidgetOf(*panel)), (std::vector<std::string>{"Inner"}));

    b->SendToBack();
    button->BringToFront();
    // B drops below A, and Btn rises above Pan, without either group mixing with the other.
    EXPECT_EQ(Stack(window), (std::vector<std::string>{"B", "A", "Pan", "Btn"}));
    auto* c = Add<TSpeedButton>(form, &form, "C");  // joins with a widget of its own
    // C is added last but lands above the labels and still under Pan.
    EXPECT_EQ(Stack(window), (std::vector<std::string>{"B", "A", "C", "Pan", "Btn"}));
    c->SetParent(panel);
    EXPECT_EQ(Stack(WidgetOf(*panel)), (std::vector<std::string>{"Inner", "C"}));
    EXPECT_EQ(WidgetOf(*c)->parentWidget(), WidgetOf(*panel));

    a->SetLeft(40);
    EXPECT_EQ(WidgetOf(*a)->x(), 40);
    a->SetVisible(false);
    EXPECT_TRUE(WidgetOf(*a)->isHidden());
    delete b;
    EXPECT_EQ(Stack(window), (std::vector<std::string>{"A", "Pan", "Btn"}));
    delete panel;  // its children's widgets go with it
    EXPECT_EQ(Stack(window), (std::vector<std::string>{"A", "Btn"}));
}

// A label's own widget, as a class-specific view would make it.
class TLabelWidget : public TControlWidget {
public:
    using TControlWidget::TControlWidget;
};

TEST(ControlView, RegisteredClassesGetTheirOwnWidgetAndDerivedClassesInheritIt) {
    NeedApplication();
    // Registered for the base class before the views are made; the TLabel below must find it
    // through its ancestry.
    RegisterWidgetClass(&TCustomLabel::staticMetaObject,
                        [](TControl& control, QWidget* parent) -> TControlWidget* { return new TLabelWidget(control, parent); });
    TForm form(nullptr);
    form.SetName("Form");
    auto* label = Add<TLabel>(form, &form, "L");
    auto* button = Add<TButton>(form, &form, "B");
    CreateViews(form);
    EXPECT_NE(dynamic_cast<TLabelWidget*>(WidgetOf(*label)), nullptr);
    EXPECT_EQ(dynamic_cast<TLabelWidget*>(WidgetOf(*button)), nullptr);
    // A null widget would also pass the cast check above, so its existence is tested separately.
    EXPECT_NE(WidgetOf(*button), nullptr);
}

} // namespace
