#pragma once
// Widgets for controls: each control's view is a QWidget placed at the control's bounds inside
// its parent's widget and stacked in the parent's child order (graphic controls below windowed
// ones, a later one above an earlier one). The views follow the model; they decide nothing.

#include "pageplayer/toolkit/Controls.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class TControlWidget : public QWidget {
    Q_OBJECT
public:
    TControlWidget(TControl& control, QWidget* parent);
    TControl& Control() const { return Owner; }

private:
    TControl& Owner;
};

class TWidgetView : public TControlView {
public:
    explicit TWidgetView(TControl& control);
    ~TWidgetView() override;

    TControlWidget* Widget() const { return FWidget; }
    void Changed(TViewChange change) override;

private:
    void Place();
    void Restack();

    TControl& Control;
    QPointer<TControlWidget> FWidget;
};

// The colour a control's Color stands for (system colours as the standard desktop scheme has them).
QColor ColorOf(TColor color);

// The widget a control of a class (or of a class derived from it) draws with; the most derived
// registered class wins, and a control of no registered class gets a plain TControlWidget.
using TWidgetFactory = TControlWidget* (*)(TControl& control, QWidget* parent);
void RegisterWidgetClass(const QMetaObject* cls, TWidgetFactory create);

// Gives the control and everything placed on it a view; children added later get theirs when
// they join. Returns the control's widget.
TControlWidget* CreateViews(TControl& control);
TControlWidget* WidgetOf(const TControl& control);
