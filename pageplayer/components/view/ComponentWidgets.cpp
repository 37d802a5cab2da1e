/*
 * Ties the AVI player control's class to its window class, so its view is made as a
 * TAviPlayWidget.
 */
#include "pageplayer/components/view/ComponentWidgets.h"

#include "pageplayer/components/view/AviPlayWidget.h"

void RegisterComponentWidgets() {
    RegisterWidgetClass(&TVelaAVIPlay::staticMetaObject, [](TControl& control, QWidget* parent) -> TControlWidget* {
        return new TAviPlayWidget(static_cast<TVelaAVIPlay&>(control), parent);
    });
}
