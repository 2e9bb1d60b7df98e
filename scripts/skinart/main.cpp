// Draws the images of the project's own skins ("standard2", "standard") and of the
// configuration window with QPainter, into a data directory:
//     skinart <data dir>
// The drawings are plain shapes in each skin's palette; run it again after changing them
// and commit the images it writes.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// Every drawing takes its colours from these four: frame and frameLight for the gradients and
// plates, face for the glyph strokes and the window face, and accent for the look under the mouse.
struct Palette
{
    QColor frame;
    QColor frameLight;
    QColor face;
    QColor accent;
};

// blue is used for "standard2" and the configuration window, grey for "standard".
const Palette blue{QColor(38, 84, 140), QColor(92, 142, 204), QColor(236, 242, 250),
                   QColor(250, 180, 40)};
const Palette grey{QColor(80, 80, 84), QColor(150, 150, 156), QColor(240, 240, 240),
                   QColor(60, 160, 90)};

// Frame: outer margins 4, inner left/right 6, top 28, bottom 8.
constexpr int outer = 4;
constexpr int side = 6;
constexpr int titleBar = 28;
constexpr int foot = 8;

// Failures are collected rather than stopping the run, so one run reports every file it could not
// write and main still returns 1.
class Writer
{
public:
    explicit Writer(const QString &root) : root(root) {}

    void save(const QImage &image, const QString &name)
    {
        const QString path = root + QLatin1Char('/') + name;
        // Creates the whole folder chain first, for example skins/standard2/frame/ for
        // skins/standard2/frame/topleft.png.
        QDir().mkpath(QFileInfo(path).path());
        if (!image.save(path, "PNG")) {
            QTextStream(stderr) << "cannot write " << path << Qt::endl;
            failed = true;
        }
    }

    // root and failed are public because drawModules writes iconslist.xml itself.
    const QString root;
    bool failed = false;
};

QImage canvas(int width, int height)
{
    // Pixels that are never painted stay fully transparent in the PNG.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A vertical gradient strip of the frame, as wide or as tall as asked.
QImage frameStrip(const Palette &p, int width, int height, bool vertical)
{
    QImage image = canvas(width, height);
    QPainter painter(&image);
    // With vertical set, the gradient runs left to right across the width, as for the 1-pixel-tall
    // side strips. Otherwise it runs top to bottom across the height, as for the 1-pixel-wide top
    // and bottom strips. Light is at the start and dark at the end.
    QLinearGradient gradient(0, 0, vertical ? width : 0, vertical ? 0 : height);
    gradient.setColorAt(0, p.frameLight);
    gradient.setColorAt(1, p.frame);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// A rounded rectangle twice the image's size is placed so that only one of its corners lands on
// the image. For a top-right corner, x starts at -width, so the rectangle's right and top edges
// meet the image's edges with radius 8.
QImage frameCorner(const Palette &p, int width, int height, bool top, bool left)
{
    QImage image = canvas(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height);
    // Top corners run from light at the top to dark at the bottom. Bottom corners run from dark at
    // the top to light at the bottom.
    gradient.setColorAt(top ? 0 : 1, p.frameLight);
    gradient.setColorAt(top ? 1 : 0, p.frame);
    QPainterPath path;
    const QRectF area(left ? 0 : -width, top ? 0 : -height, width * 2, height * 2);
    path.addRoundedRect(area, 8, 8);
    painter.fillPath(path, gradient);
    return image;
}

void drawFrame(Writer &out, const Palette &p, const QString &folder)
{
    // With the constants, leftWidth is 4 + 6 = 10, topHeight is 4 + 28 = 32 and bottomHeight is 4
    // + 8 = 12. The top corners are therefore 10×32 and the bottom corners 10×12.
    const int leftWidth = outer + side;
    const int topHeight = outer + titleBar;
    const int bottomHeight = outer + foot;
    out.save(frameCorner(p, leftWidth, topHeight, true, true), folder + "topleft.png");
    out.save(frameCorner(p, leftWidth, topHeight, true, false), folder + "topright.png");
    out.save(frameCorner(p, leftWidth, bottomHeight, false, true), folder + "bottomleft.png");
    out.save(frameCorner(p, leftWidth, bottomHeight, false, false), folder + "bottomright.png");
    // Strips are one pixel long along the edge, so they can be repeated along it.
    out.save(frameStrip(p, 1, topHeight, false), folder + "top.png");
    out.save(frameStrip(p, 1, bottomHeight, false), folder + "bottom.png");
    out.save(frameStrip(p, leftWidth, 1, true), folder + "left.png");
    // right.png is the same image as left.png, light on its left and dark on its right.
    out.save(frameStrip(p, leftWidth, 1, true), folder + "right.png");
    QImage mask(64, 64, QImage::Format_Mono);
    // A 1 bit marks a pixel outside the window. Filling with 1 first leaves every pixel the shape
    // does not cover outside.
    mask.fill(1);
    {
        QImage shape = canvas(64, 64);
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, 64, 64), 8, 8);
        painter.end();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                mask.setPixel(x, y, qAlpha(shape.pixel(x, y)) > 127 ? 0 : 1);
    }
    out.save(mask, folder + "mask.png");
}

enum class Glyph { Close, Minimize, Menu, Send, Grip };

void drawGlyph(QPainter &painter, Glyph glyph, const QRectF &r, const QColor &colour)
{
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The glyph area is shrunk by 30% on each side. For an 18-pixel button that is 5.4 pixels in
    // from each edge, leaving a 7.2 square.
    const QRectF in = r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3);
    switch (glyph) {
    case Glyph::Close:
        painter.drawLine(in.topLeft(), in.bottomRight());
        painter.drawLine(in.topRight(), in.bottomLeft());
        break;
    case Glyph::Minimize:
        painter.drawLine(QPointF(in.left(), in.bottom()), in.bottomRight());
        break;
    case Glyph::Menu:
        for (int i = 0; i < 3; ++i) {
            // With i at 0, 1 and 2, the lines fall at the top, middle and bottom of the glyph
            // area.
            const qreal y = in.top() + i * in.height() / 2;
            painter.drawLine(QPointF(in.left(), y), QPointF(in.right(), y));
        }
        break;
    case Glyph::Send: {
        QPainterPath arrow;
        arrow.moveTo(in.left(), in.top());
        arrow.lineTo(in.right(), in.center().y());
        arrow.lineTo(in.left(), in.bottom());
        arrow.closeSubpath();
        painter.setBrush(colour);
        painter.drawPath(arrow);
        break;
    }
    // Grip uses the full rectangle, not the shrunk one. For an 11-wide rectangle, the diagonals
    // sit 2.75, 5.5 and 8.25 from the bottom-right corner.
    case Glyph::Grip:
        for (int i = 1; i <= 3; ++i) {
            const qreal d = i * r.width() / 4;
            painter.drawLine(QPointF(r.right() - d, r.bottom()), QPointF(r.right(), r.bottom() - d));
        }
        break;
    }
}

// A round button in three looks: normal, under the mouse, pressed.
void drawButton(Writer &out, const Palette &p, const QString &name, Glyph glyph, int size = 18)
{
    // The suffixes give three files per name, for example close.png, close_over.png and
    // close_pressed.png.
    const QList<QPair<QString, QColor>> looks = {
        {"", p.frameLight}, {"_over", p.accent}, {"_pressed", p.frame.darker(130)}};
    for (const auto &look : looks) {
        QImage image = canvas(size, size);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(p.face, 1));
        painter.setBrush(look.second);
        // The half-pixel offset and the size reduced by one keep the 1-pixel outline inside the
        // image.
        painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        drawGlyph(painter, glyph, QRectF(0, 0, size, size), p.face);
        painter.end();
        out.save(image, name + look.first + ".png");
    }
}

// A status dot: a filled circle, with a ring for the states that are not plain colours.
QImage statusDot(const QColor &colour, bool ring, int size = 16)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(150), 1));
    // A ringed dot is a white disc with a coloured centre 40% of its size. For size 16, the centre
    // is 6.4 wide at 4.8.
    painter.setBrush(ring ? QBrush(Qt::white) : QBrush(colour));
    painter.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    if (ring) {
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(size * 0.3, size * 0.3, size * 0.4, size * 0.4));
    }
    return image;
}

// A status dot with the small speech mark that says the contact has a description.
QImage withDescriptionMark(QImage image)
{
    // The image is taken by value, so the caller's plain dot stays unmarked. The mark is a white
    // 7×5 box in the top-right corner with a dark 5×1 line in it.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(QRectF(image.width() - 7, 0, 7, 5));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRect(QRectF(image.width() - 6, 2, 5, 1));
    return image;
}

struct State
{
    const char *name;
    QColor colour;
    bool ring;
};

// The list is built once. Its nine entries and their order also set the rows of the screenshot.
const QList<State> &states()
{
    static const QList<State> list = {
        {"available", QColor(40, 180, 60), false},    {"away", QColor(240, 170, 30), false},
        {"extended_away", QColor(200, 110, 20), false}, {"invisible", QColor(120, 160, 220), true},
        {"offline", QColor(150, 150, 150), false},    {"unset", QColor(210, 210, 210), true},
        {"mobil", QColor(40, 180, 60), true},         {"tune", QColor(150, 80, 200), false},
        {"primitives", QColor(200, 60, 60), true},
    };
    return list;
}

void drawProtocolImages(Writer &out, const QString &folder, int shade)
{
    for (const State &state : states()) {
        // shade goes to darker(): 100 leaves the colour as it is, and 115 darkens it slightly.
        const QImage dot = statusDot(state.colour.darker(shade), state.ring);
        out.save(dot, folder + state.name + ".png");
        // Each state gets two files, for example away.png and away_description.png.
        out.save(withDescriptionMark(dot), folder + state.name + "_description.png");
    }
}

// The network icons of the chat bar: one per state suffix.
void drawChatIcons(Writer &out, const QString &folder, const QString &protocol, int shade)
{
    // The bare name and "_offline" share the same grey.
    const QList<QPair<QString, QColor>> icons = {
        {"", QColor(150, 150, 150)},          {"_offline", QColor(150, 150, 150)},
        {"_online", QColor(40, 180, 60)},     {"_busy", QColor(240, 170, 30)},
        {"_invisible", QColor(120, 160, 220)}};
    for (const auto &icon : icons) {
        QImage image = canvas(20, 20);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(icon.second.darker(shade));
        // The bubble is 18×13. The tail path below is filled without a pen, and the fill closes
        // it.
        painter.drawRoundedRect(QRectF(1, 3, 18, 13), 4, 4);
        QPainterPath tail;
        tail.moveTo(5, 15);
        tail.lineTo(5, 19);
        tail.lineTo(10, 15);
        painter.drawPath(tail);
        painter.end();
        // For example, chat_velmora_busy.png.
        out.save(image, folder + "chat_" + protocol + icon.first + ".png");
    }
}

// A module filter icon: a rounded square with the module's mark, grey when disabled.
QImage moduleIcon(const QColor &colour, int mark, bool enabled, int size = 20)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = enabled ? colour : QColor(190, 190, 190);
    painter.setPen(QPen(fill.darker(140), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 4, 4);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // The mark is drawn 6 pixels in from each edge, which is 8×8 for the default size of 20.
    const QRectF in(6, 6, size - 12, size - 12);
    // Only mark % 4 counts, so 4 draws the same people mark as 0. A disabled icon keeps its mark
    // and only loses its colour.
    switch (mark % 4) {
    case 0: // people
        painter.drawEllipse(QRectF(in.center().x() - 2.5, in.top(), 5, 5));
        painter.drawArc(QRectF(in.left(), in.center().y(), in.width(), in.height()), 0, 180 * 16);
        break;
    case 1: // envelope
        painter.drawRect(in);
        painter.drawLine(in.topLeft(), in.center());
        painter.drawLine(in.topRight(), in.center());
        break;
    case 2: // feed waves
        painter.drawPoint(in.bottomLeft());
        painter.drawArc(QRectF(in.left() - in.width() / 2, in.top() + in.height() / 2, in.width(), in.height()), 0, 90 * 16);
        painter.drawArc(QRectF(in.left() - in.width(), in.top(), in.width() * 2, in.height() * 2), 0, 90 * 16);
        break;
    default: // pencil
        painter.drawLine(in.bottomLeft(), in.topRight());
        painter.drawLine(in.bottomLeft(), QPointF(in.left() + 3, in.bottom()));
        break;
    }
    return image;
}

// A rounded plate with a module icon on it (bookmarks and tabs).
QImage plate(const QSize &size, const QRectF &shape, qreal radius, const QColor &fill,
             const QPoint &iconAt, const QImage &icon)
{
    // shape may extend past the image, and whatever extends past is cut off.
    QImage image = canvas(size.width(), size.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
    painter.drawImage(iconAt, icon);
    return image;
}

void drawModules(Writer &out, const Palette &p, const QString &skin, bool manyCommunityIcons)
{
    struct Module
    {
        const char *folder;
        int mark;
        QColor colour;
        QStringList names;
    };
    const QList<Module> modules = {
        {"communityicons", 0, QColor(70, 110, 200),
         manyCommunityIcons ? QStringList{"default", "portal", "circle"} : QStringList{"default"}},
        {"mailicons", 1, QColor(200, 90, 60), {"default", "mail"}},
        {"rssicons", 2, QColor(240, 140, 30), {"default"}},
        {"blogicons", 3, QColor(60, 160, 120), {"default"}},
    };
    for (const Module &module : modules) {
        QString list = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<icons>\n");
        // Each further name is 25 darker than the one before: default at 100, portal at 125,
        // circle at 150. The order of names therefore sets their colours.
        int shade = 100;
        for (const QString &name : module.names) {
            const QColor colour = module.colour.darker(shade);
            shade += 25;
            out.save(moduleIcon(colour, module.mark, true), skin + module.folder + "/" + name + ".png");
            out.save(moduleIcon(colour, module.mark, false),
                     skin + module.folder + "/" + name + "_disabled.png");
            // All three %1 place-holders take the name, for example mail, mail.png and
            // mail_disabled.png.
            list += QStringLiteral("    <icon>\n        <name>%1</name>\n        <enabled>%1.png</enabled>\n"
                                   "        <disabled>%1_disabled.png</disabled>\n    </icon>\n")
                        .arg(name);
        }
        list += QStringLiteral("</icons>\n");
        // The folder already exists because the icons above were saved into it first. Every module
        // has at least one name. A write error only sets failed.
        QFile file(out.root + "/" + skin + module.folder + "/iconslist.xml");
        if (!file.open(QIODevice::WriteOnly) || file.write(list.toUtf8()) < 0)
            out.failed = true;
    }
    // The bookmarks of the main window, one per module.
    int mark = 0;
    // mark == 0 ? 0 : mark - 1 maps chat to 0 and community to 0 (people), mail to 1 (envelope),
    // rss to 2 and blog to 3.
    for (const char *name : {"chat", "community", "mail", "rss", "blog"}) {
        // Taller than the picture: only the top corners are round.
        out.save(plate(QSize(32, 24), QRectF(0, 0, 32, 28), 5, p.frameLight, QPoint(6, 2),
                       moduleIcon(p.frame, mark == 0 ? 0 : mark - 1, true)),
                 skin + "img/bookmarkicons/" + name + ".png");
        ++mark;
    }
    // The error overlay: a red disc with a white bar.
    QImage error = canvas(10, 10);
    {
        QPainter painter(&error);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(210, 30, 30));
        painter.drawEllipse(QRectF(0, 0, 10, 10));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(2, 4, 6, 2));
    }
    out.save(error, skin + "error.png");
}

void drawGrip(Writer &out, const Palette &p, const QString &folder)
{
    QImage grip = canvas(12, 12);
    {
        QPainter painter(&grip);
        painter.setRenderHint(QPainter::Antialiasing);
        // The rectangle is 11 wide on a 12-pixel image, so the 2-pixel round-capped strokes end at
        // the image's edge.
        drawGlyph(painter, Glyph::Grip, QRectF(0, 0, 11, 11), p.frame);
    }
    out.save(grip, folder + "buttons/grip.png");
}

void drawSpinner(Writer &out, const Palette &p, const QString &folder)
{
    QImage spinner = canvas(16, 16);
    {
        QPainter painter(&spinner);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 8; ++i) {
            QColor c = p.frame;
            // Alpha rises from 40 to 40 + 7 × 27 = 229, so the eight strokes fade around the
            // circle.
            c.setAlpha(40 + i * 27);
            painter.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
            painter.save();
            painter.translate(8, 8);
            painter.rotate(i * 45);
            // After the translation, each stroke runs from radius 3.5 to 6.5 around the centre (8,
            // 8), rotated 45° from the previous one.
            painter.drawLine(QPointF(0, 3.5), QPointF(0, 6.5));
            painter.restore();
        }
    }
    out.save(spinner, folder + "img/spinner.png");
}

void drawTabs(Writer &out, const Palette &p, const QString &folder)
{
    int mark = 0;
    for (const char *tab : {"chat", "community", "mail", "rss", "blog"}) {
        const QList<QPair<QString, QColor>> looks = {
            {"", p.frameLight}, {"_over", p.accent}, {"_pressed", p.frame}};
        for (const auto &look : looks) {
            const QImage image = plate(QSize(24, 18), QRectF(0, 0, 24, 18), 4, look.second, QPoint(2, -1),
                                       moduleIcon(p.face.darker(110), mark == 0 ? 0 : mark - 1, true));
            out.save(image, folder + "buttons/tab_" + tab + look.first + ".png");
        }
        ++mark;
    }
}

// A small picture of the main window in the skin's colours, for the skin chooser.
void drawScreenshot(Writer &out, const Palette &p, const QString &file)
{
    QImage image = canvas(120, 200);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, 32);
    gradient.setColorAt(0, p.frameLight);
    gradient.setColorAt(1, p.frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.frame);
    painter.drawRoundedRect(QRectF(0, 0, 120, 200), 8, 8);
    painter.fillRect(QRectF(4, 4, 112, 28), gradient);
    painter.setBrush(p.face);
    painter.drawRect(QRectF(10, 36, 100, 150));
    for (int row = 0; row < 9; ++row) {
        // Nine rows and nine states show each state once. The modulo keeps the index in range.
        const State &state = states().at(row % states().size());
        painter.drawImage(14, 42 + row * 16, statusDot(state.colour, state.ring, 12));
        // Bar widths vary as 40 + (row × 17) % 30: rows 0, 1 and 2 give 40, 57 and 44.
        painter.fillRect(QRectF(30, 46 + row * 16, 40 + (row * 17) % 30, 4), p.frameLight);
    }
    painter.end();
    out.save(image, file);
}

void drawSkin(Writer &out, const Palette &p, const QString &name, bool full)
{
    const QString skin = "skins/" + name + "/";
    drawFrame(out, p, skin + "frame/");
    // The prefix goes in front of each file name, giving frame/chat_topleft.png and so on.
    if (full)
        drawFrame(out, p, skin + "frame/chat_");
    drawButton(out, p, skin + "buttons/close", Glyph::Close);
    drawButton(out, p, skin + "buttons/minimize", Glyph::Minimize);
    drawButton(out, p, skin + "buttons/menu", Glyph::Menu);
    drawButton(out, p, skin + "buttons/send", Glyph::Send, 24);
    drawTabs(out, p, skin);
    drawSpinner(out, p, skin);
    drawGrip(out, p, skin);
    // These status dots keep their colours unchanged and have no description variants.
    for (const State &state : states())
        out.save(statusDot(state.colour, state.ring), skin + "status/" + state.name + ".png");
    drawProtocolImages(out, skin + "protocols/default/", 100);
    drawChatIcons(out, skin + "css/img/protocols/default/", "default", 100);
    // Only a full skin gets the second protocol set, darkened to 115. drawModules also receives
    // full, so only a full skin gets three community icons.
    if (full) {
        drawProtocolImages(out, skin + "protocols/velmora/", 115);
        drawChatIcons(out, skin + "css/img/protocols/velmora/", "velmora", 115);
    }
    drawModules(out, p, skin, full);
    drawScreenshot(out, p, skin + name + "_screenshot.png");
}

} // namespace

int main(int argc, char *argv[])
{
    // Nothing is shown: drawing needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before the application is constructed. A value the user
    // already set is kept.
    QGuiApplication app(argc, argv);
    // Exit code 2 is for a wrong argument count, 1 for any file that could not be written, and 0
    // otherwise.
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: skinart <data dir>" << Qt::endl;
        return 2;
    }
    Writer out(app.arguments().at(1));
    drawSkin(out, blue, "standard2", true);
    drawSkin(out, grey, "standard", false);
    // The configuration window gets only a blue frame, a close button and a grip.
    drawFrame(out, blue, "config/skin/frame/");
    drawButton(out, blue, "config/skin/buttons/close", Glyph::Close);
    drawGrip(out, blue, "config/skin/");
    return out.failed ? 1 : 0;
}
