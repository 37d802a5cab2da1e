/*
 * Turns the control tree into a matching tree of QWidgets and keeps the two in step. CreateViews
 * works downward, giving a control its view before its children's, so that each child finds its
 * parent's widget. From then on controls report through Changed, which places, reparents, restacks
 * or paints the widget. Widget classes have to be registered before the views are made, because
 * the factory is looked up once, in the view's constructor.
 */
#include "pageplayer/toolkit/ControlView.h"

#include "pageplayer/toolkit/Forms.h"

#include <iterator>
#include <unordered_map>

TControlWidget::TControlWidget(TControl& control, QWidget* parent) : QWidget(parent), Owner(control) {
    setObjectName(QString::fromLatin1(control.GetName()));
}

namespace {

std::unordered_map<const QMetaObject*, TWidgetFactory>& WidgetClasses() {
    // Being local, the map is built on first use, so a registration from another file's static
    // initialiser finds it ready.
    static std::unordered_map<const QMetaObject*, TWidgetFactory> classes;
    return classes;
}

TControlWidget* CreateWidget(TControl& control, QWidget* parent) {
    for (const QMetaObject* cls = control.metaObject(); cls; cls = cls->superClass())
        if (auto it = WidgetClasses().find(cls); it != WidgetClasses().end())
            return it->second(control, parent);
    return new TControlWidget(control, parent);
}

}  // namespace

QColor ColorOf(TColor color) {
    // The standard desktop scheme's system colours, as 0xRRGGBB.
    static constexpr uint32_t System[] = {
        0xD4D0C8, 0x3A6EA5, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
        0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A, 0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080,
        0x000000, 0xD4D0C8, 0xFFFFFF, 0x404040, 0xD4D0C8, 0x000000, 0xFFFFE1,
    };
    const uint32_t value = uint32_t(color);
    if (value & 0x80000000u) {
        // 0x80000001 gives index 1 and so 0x3A6EA5; an index past the table gives black.
        const uint32_t index = value & 0xFF;
        return QColor(QRgb(index < std::size(System) ? System[index] : 0));
    }
    // Stored colours are 0x00BBGGRR.
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

void RegisterWidgetClass(const QMetaObject* cls, TWidgetFactory create) { WidgetClasses()[cls] = create; }

TWidgetView::TWidgetView(TControl& control) : Control(control) {
    FWidget = CreateWidget(control, control.Parent() ? WidgetOf(*control.Parent()) : nullptr);
    Place();
}

// A parent's widget may already have taken its children's widgets with it.
TWidgetView::~TWidgetView() { delete FWidget.data(); }

TControlWidget* WidgetOf(const TControl& control) {
    auto* view = dynamic_cast<TWidgetView*>(control.View());
    return view ? view->Widget() : nullptr;
}

TControlWidget* CreateViews(TControl& control) {
    // A view whose widget Qt has already deleted counts as none and is replaced.
    if (!WidgetOf(control))
        control.SetView(std::make_unique<TWidgetView>(control));
    if (auto* container = qobject_cast<TWinControl*>(&control)) {
        for (int i = 0; i < container->ControlCount(); ++i)
            CreateViews(*container->Controls(i));
        container->View()->Changed(TViewChange::ChildOrder);
    }
    return WidgetOf(control);
}

void TWidgetView::Place() {
    if (!FWidget)
        return;
    if (auto* form = qobject_cast<TCustomForm*>(&Control); form && !Control.Parent()) {
        // A window: its size is the client area; whether it shows is the program's to say.
        FWidget->setGeometry(form->GetLeft(), form->GetTop(), form->GetClientWidth(), form->GetClientHeight());
        return;
    }
    FWidget->setGeometry(Control.GetLeft(), Control.GetTop(), Control.GetWidth(), Control.GetHeight());
    // Without a parent the widget would be a top-level window of its own, so it is hidden.
    FWidget->setVisible(Control.GetVisible() && Control.Parent());
}

void TWidgetView::Restack() {
    auto* container = qobject_cast<TWinControl*>(&Control);
    if (!container || !FWidget)
        return;
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* child = container->Controls(i);
        TControlWidget* widget = WidgetOf(*child);
        // The child joined after its container got a view.
        if (!widget)
            widget = CreateViews(*child);
        if (widget->parentWidget() != FWidget) {
            widget->setParent(FWidget);
            // QWidget::setParent hides the widget; this makes the child's view run Place, which
            // sets geometry and visibility again.
            child->View()->Changed(TViewChange::Bounds);
        }
        // Raising each in turn leaves the last child on top.
        widget->raise();
    }
}

void TWidgetView::Changed(TViewChange change) {
    // A container being destroyed still reports each child it loses; acting on that would restack
    // widgets that are about to go.
    if (!FWidget || Control.Destroying())
        return;
    switch (change) {
    case TViewChange::Bounds:
    case TViewChange::Visibility:
        Place();
        break;
    case TViewChange::Parent: {
        TControlWidget* parent = Control.Parent() ? WidgetOf(*Control.Parent()) : nullptr;
        if (FWidget->parentWidget() != parent)
            FWidget->setParent(parent);
        Place();
        break;
    }
    case TViewChange::ChildOrder:
        Restack();
        break;
    case TViewChange::Appearance:
        FWidget->update();
        break;
    case TViewChange::Repaint:
        FWidget->repaint();
        break;
    }
}
