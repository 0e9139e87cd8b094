/*
 * Builds one tool button per segment reported by the data source and paints the bar behind them.
 * Positions are not stored: decorations derives them from the widths of the buttons that exist
 * when it is called, and both sizeHint and paintEvent read its result. After the source's contents
 * change, reloadData has to be called to replace the buttons. A click ends in a call, by name, of
 * a slot on the item's target.
 */
#include "views/QBPathManager.h"

#include "views/QBPathManagerDataSource.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include <cmath>

namespace {

constexpr double imageHeight = 15.84;
constexpr int arrowWidth = 10;
constexpr int pointedEndWidth = 9;

bool isDark(const QWidget* widget) { return widget->palette().color(QPalette::Window).lightness() < 128; }

/// Template icons take the palette's text colour, keeping their own alpha.
QImage tinted(const QImage& image, const QColor& colour)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

void callSegmentAction(QObject* target, const QByteArray& selector, QObject* button)
{
    if (!target || selector.isEmpty())
        return;
    // The selector is a bare name, since the argument list is appended here. The form taking the
    // button is tried first, so a target with both forms receives the button; a name that matches
    // neither does nothing.
    if (target->metaObject()->indexOfMethod(selector + "(QObject*)") >= 0)
        QMetaObject::invokeMethod(target, selector.constData(), Q_ARG(QObject*, button));
    else if (target->metaObject()->indexOfMethod(selector + "()") >= 0)
        QMetaObject::invokeMethod(target, selector.constData());
}

}

QBPathManager::QBPathManager(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(barHeight);
}

QBPathManager::~QBPathManager() = default;

QSize QBPathManager::sizeHint() const { return QSize(decorations().backgroundEnd + pointedEndWidth, barHeight); }

QSizeF QBPathManager::segmentImageSize(const QSizeF& imageSize)
{
    // A height of 0 would divide by zero below; the result is then an invalid size.
    if (imageSize.height() <= 0)
        return {};
    // A 32 by 16 icon gives 32 / 16 * 15.84 = 31.68 by 15.84, which reloadData rounds to 32 by 16.
    return QSizeF(imageSize.width() / imageSize.height() * imageHeight, imageHeight);
}

QList<QAbstractButton*> QBPathManager::segmentButtons() const
{
    // Children come in the order they were added, which is the left-to-right order of reloadData;
    // decorations relies on it to find the last segment.
    return findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
}

void QBPathManager::reloadData()
{
    for (QAbstractButton* button : segmentButtons())
        delete button;
    setFixedHeight(barHeight);
    const int count = m_dataSource ? m_dataSource->numberOfSegments() : 0;
    int x = firstSegmentX;
    for (int index = 0; index < count; ++index) {
        const QBPathManagerItem item = m_dataSource->itemForSegmentAtIndex(index);
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setGeometry(0, 0, 100, barHeight);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (!item.image().isNull()) {
            const QSizeF drawn = segmentImageSize(item.image().size());
            const QImage image
                = item.isTemplateImage() ? tinted(item.image(), palette().color(QPalette::WindowText)) : item.image();
            button->setIcon(QIcon(QPixmap::fromImage(image)));
            button->setIconSize(QSize(int(std::lround(drawn.width())), int(std::lround(drawn.height()))));
        }
        button->setText(QStringLiteral(" %1").arg(item.title()));
        const QSize fitted = button->sizeHint();
        // The hint's height is added to its width as spare room: a hint of 70 by 22 gives a button
        // 92 wide. The arrow is painted in the last 10 points of that width.
        button->setGeometry(x, 0, fitted.width() + fitted.height(), barHeight);
        // The lambda keeps its own selector and a guarded pointer to the target, so a target
        // destroyed before the click reads as null and nothing is called.
        connect(button, &QAbstractButton::clicked, this,
            [target = QPointer<QObject>(item.target()), selector = item.selector(), button] {
                callSegmentAction(target, selector, button);
            });
        // A child created after its parent became visible stays hidden until it is shown.
        button->show();
        x += button->width();
    }
    // The size hint depends on the buttons, so a surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

QBPathManager::Decorations QBPathManager::decorations() const
{
    Decorations result;
    // Segments 92 and 80 wide move x from 8 to 100 to 180: one arrow at 90, the background up to
    // 180 and the pointed end at 178, overlapping the background by 2. Without buttons the
    // background ends at 8.
    int x = firstSegmentX;
    const QList<QAbstractButton*> buttons = segmentButtons();
    for (int index = 0; index < buttons.size(); ++index) {
        x += buttons.at(index)->width();
        if (index + 1 < buttons.size())
            result.arrowXs.append(x - arrowWidth);
    }
    result.backgroundEnd = x;
    result.pointedEndX = x - 2;
    return result;
}

void QBPathManager::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Decorations places = decorations();
    const bool dark = isDark(this);
    const QColor top = dark ? QColor(70, 70, 72) : QColor(250, 250, 250);
    const QColor bottom = dark ? QColor(50, 50, 52) : QColor(222, 222, 224);
    // Set in widget coordinates, so the wedge filled with the same gradient further down matches
    // the background's shades at each height.
    QLinearGradient gradient(0, 0, 0, barHeight);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(QRect(0, 0, places.backgroundEnd, barHeight), gradient);

    painter.setPen(QPen(dark ? QColor(110, 110, 112) : QColor(170, 170, 172), 1));
    for (int x : places.arrowXs) {
        painter.drawPolyline(
            QPolygonF({ QPointF(x + 2, 0), QPointF(x + arrowWidth - 1, barHeight / 2.0), QPointF(x + 2, barHeight) }));
    }

    // The pointed end closes the background with a wedge.
    const int end = places.pointedEndX;
    QPainterPath wedge;
    wedge.moveTo(end, 0);
    wedge.lineTo(end + pointedEndWidth, barHeight / 2.0);
    wedge.lineTo(end, barHeight);
    wedge.closeSubpath();
    painter.fillPath(wedge, gradient);
    painter.drawLine(QPointF(end, 0), QPointF(end + pointedEndWidth, barHeight / 2.0));
    painter.drawLine(QPointF(end + pointedEndWidth, barHeight / 2.0), QPointF(end, barHeight));

    // An antialiased line at y 0 would straddle the widget's top edge and come out fainter.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1.0f), 1));
    painter.drawLine(0, 0, places.backgroundEnd, 0);
}

#include "moc_QBPathManager.cpp"
