#include "pageplayer/components/view/AviPlayWidget.h"

#include "pageplayer/media/AviFile.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Paints of other widgets while a player takes its background are part of that picture, not
// changes to it.
int GrabsInProgress = 0;

// Whether a paint of a widget that lies under a player reached it. Such a widget is painted
// around the player, never under it (the player paints all of itself), so a change that reaches
// the player touches its edge; a paint elsewhere, such as under a sibling that changed far from
// the player, changes nothing behind it.
bool Touches(const QRegion& painted, const QRect& area) {
    for (const QRect& r : painted)
        if (r.adjusted(-1, -1, 1, 1).intersects(area))
            return true;
    return false;
}

// Where a control that overlaps a transparent player repaints or changes size, the player's copy
// of what lies behind it is out of date.
class TPlayerHook : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Paint && type != QEvent::Resize) || GrabsInProgress)
            return false;
        auto* widget = qobject_cast<TControlWidget*>(watched);
        if (!widget || qobject_cast<TVelaAVIPlay*>(&widget->Control()))
            return false;
        const TControl* control = &widget->Control();
        const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        const QRegion painted =
            type == QEvent::Paint ? static_cast<QPaintEvent*>(event)->region().translated(area.topLeft()) : QRegion(area);
        for (TVelaAVIPlay* player : TVelaAVIPlay::PlayerList()) {
            if (!player->GetTransparent())
                continue;
            auto* window = dynamic_cast<TAviPlayWidget*>(WidgetOf(*player));
            if (!window)
                continue;
            if (control->Owner() != player->Owner() && control != player->Owner())
                continue;
            const QRect playerArea(window->mapToGlobal(QPoint(0, 0)), window->size());
            const bool overlaps = widget->isAncestorOf(window) ? Touches(painted, playerArea) : area.intersects(playerArea);
            // A paint within the player is the player's own repaint reaching what lies over or
            // under it; it changes nothing behind the player.
            if (!overlaps || playerArea.contains(painted.boundingRect()))
                continue;
            player->SetBackgroundStale(true);
            window->update();
        }
        return false;
    }
};

int PlayerWindows = 0;
TPlayerHook* Hook = nullptr;

void RegisterPlayerWindow() {
    if (PlayerWindows++ == 0 && qApp) {
        Hook = new TPlayerHook;
        qApp->installEventFilter(Hook);
    }
}

void UnregisterPlayerWindow() {
    if (--PlayerWindows == 0 && Hook) {
        if (qApp)
            qApp->removeEventFilter(Hook);
        delete Hook;
        Hook = nullptr;
    }
}

QRect ToQRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)); }

// Renders what a widget shows of the target's area; origin is the target's top-left in the
// widget's coordinates. render puts the top-left of the region it is given at the offset.
void RenderInto(QImage& target, QWidget* widget, QPoint origin, QWidget::RenderFlags flags) {
    const QRect source = QRect(origin, target.size()) & widget->rect();
    if (!source.isEmpty())
        widget->render(&target, source.topLeft() - origin, QRegion(source), flags);
}

// The frame's rows as an image, without copying them.
QImage FrameAsImage(const TFrameImage& frame) {
    return QImage(frame.Pixels.data(), frame.Width, frame.Height, qsizetype(frame.Width) * 4, QImage::Format_RGB32);
}

}  // namespace

TAviPlayWidget::TAviPlayWidget(TVelaAVIPlay& player, QWidget* parent) : TControlWidget(player, parent), FPlayer(player) {
    // Every paint covers the whole window (the copy of the background included), so what lies
    // under it is never drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    RegisterPlayerWindow();
}

TAviPlayWidget::~TAviPlayWidget() {
    UnregisterPlayerWindow();
}

void TAviPlayWidget::GrabBackground() {
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    FPlayer.SetPainting(true);
    ++GrabsInProgress;
    // The parent's picture under the control's rectangle, pixel for pixel: the parent, then the
    // children stacked below the player. Not the player itself (rendering a widget that is being
    // painted breaks that paint), nor what lies above it: that is drawn over the player anyway,
    // and a transparent player there would see its own old frames come back through this picture.
    // A background of another size is one a resize has yet to let go of: Qt moves, and so paints,
    // a window before it tells it of its new size.
    const QRect area = geometry();
    const QSize size = area.size().expandedTo(QSize(1, 1));
    if (FBackground.size() != size)
        FBackground = QImage(size, QImage::Format_RGB32);
    FBackground.fill(Qt::black);
    RenderInto(FBackground, parent, area.topLeft(), QWidget::DrawWindowBackground);
    for (QObject* child : parent->children()) {
        if (child == this)
            break;
        auto* sibling = qobject_cast<QWidget*>(child);
        if (sibling && !sibling->isWindow() && sibling->isVisible())
            RenderInto(FBackground, sibling, area.topLeft() - sibling->pos(), QWidget::DrawChildren);
    }
    ++FGrabCount;
    --GrabsInProgress;
    FPlayer.SetPainting(false);
}

void TAviPlayWidget::paintEvent(QPaintEvent*) {
    const TAviPaintPlan plan = FPlayer.PlanPaint();
    if (plan.Kind == TAviPaintKind::Nothing)
        return;
    const QColor color = ColorOf(FPlayer.GetColor());
    if (plan.Kind == TAviPaintKind::FillColor) {
        QPainter(this).fillRect(rect(), color);
        return;
    }
    // A player painted while another takes its picture shows the background it has.
    if (plan.GrabBackground && !GrabsInProgress) {
        GrabBackground();
        FPlayer.SetBackgroundStale(false);
    }
    QPainter painter(this);
    for (const TRect& band : FPlayer.EraseBands())
        painter.fillRect(ToQRect(band), color);
    FPlayer.SetPainting(true);
    const TFrameImage* frame = FPlayer.CurrentImage();
    const TAviPlacement p = FPlayer.CalcPlacement();
    const QRect source(0, 0, p.DrawWidth, p.DrawHeight);
    const bool drawable = frame && p.DestWidth > 0 && p.DestHeight > 0 && p.DrawWidth > 0 && p.DrawHeight > 0;
    if (plan.Kind == TAviPaintKind::Transparent) {
        if (!drawable) {
            painter.drawImage(0, 0, FBackground);
        } else {
            QImage image = FrameAsImage(*frame);
            if (image.rect() != source)
                image = image.copy(source);
            if (image.size() != QSize(p.DestWidth, p.DestHeight))
                image = image.scaled(p.DestWidth, p.DestHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The composition is made anew from the background for each frame, in memory kept.
            if (FComposition.size() != FBackground.size())
                FComposition = QImage(FBackground.size(), QImage::Format_RGB32);
            // The background and the frame are only read: bits() would copy them.
            const auto rows = [](const QImage& picture) {
                return TPixelRows{const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(picture.constBits())),
                                  picture.width(), picture.height(), picture.bytesPerLine() / 4};
            };
            ComposeKeyed({reinterpret_cast<uint32_t*>(FComposition.bits()), FComposition.width(), FComposition.height(),
                          FComposition.bytesPerLine() / 4},
                         rows(FBackground), rows(image), p.OffsetX, p.OffsetY);
            painter.drawImage(0, 0, FComposition);
        }
    } else if (drawable) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(p.OffsetX, p.OffsetY, p.DestWidth, p.DestHeight), FrameAsImage(*frame), source);
    }
    FPlayer.SetPainting(false);
}

void TAviPlayWidget::moveEvent(QMoveEvent* event) {
    TControlWidget::moveEvent(event);
    FPlayer.WindowMoved();
}

void TAviPlayWidget::resizeEvent(QResizeEvent* event) {
    TControlWidget::resizeEvent(event);
    FBackground = QImage();
    FPlayer.WindowResized();
    // The paint the move brought came before the background was let go: one more takes it anew.
    update();
}
