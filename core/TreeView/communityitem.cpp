/*
 * Turns community events into list rows and draws them as HTML. Each constructor escapes the
 * person and the description. The event constructors also take the portal name and portal page
 * from the source id, and store the browser link with its percent-encoding removed. toXML builds
 * the row from the account icon, an optional picture, the texts and the date; the icon comes
 * through a lookup shared by every row and installed with setActiveIconLookup. doubleClick hands
 * the browser link, or else the portal page, to the built-in browser only when it is empty or
 * decodes to http, https or mailto; the browser is opened and browserOpened emitted in every case.
 */
#include "communityitem.h"

#include <QRegularExpression>

#include <baseutils.h>
#include <fakewebpage.h>
#include <iconhandler.h>
#include <logline.h>

#include "Community/cjubileeevent.h"
#include "Community/cmediaevent.h"
#include "Community/cmessageevent.h"
#include "ContactList/avatarinfo.h"
#include "TreeView/webtreeactionhelper.h"

namespace {

// The browser name passed to the fake web page both when opening the link and when showing the
// browser.
const QString browserName = QStringLiteral("Tarnis.Browser");

// One portal: an account id prefix and the start page used as the row's address.
struct PortalPage
{
    QLatin1String key;
    QLatin1String page;
};

// Tested in this order; a source id matches the first key it begins with.
const PortalPage portalPages[] = {
    {QLatin1String("nk.pl"), QLatin1String("http://nk.pl/")},
    {QLatin1String("goldenline.pl"), QLatin1String("http://www.goldenline.pl")},
    {QLatin1String("facebook.com"), QLatin1String("http://www.facebook.com/")},
    {QLatin1String("twitter.com"), QLatin1String("http://twitter.com/")},
    {QLatin1String("myspace.com"), QLatin1String("http://www.myspace.com/")},
    {QLatin1String("linkedin.com"), QLatin1String("https://www.linkedin.com/secure/login")},
    {QLatin1String("orkut.com"),
     QLatin1String("https://www.google.com/accounts/ServiceLogin?service=orkut&hl=pl-PL")},
};

QString escaped(const QString &text)
{
    return BaseUtils::escapeHtmlString(text, false);
}

// A link needs no more levels of percent-encoding than this.
constexpr int mostEncodingLevels = 5;

// The text with its levels of percent-encoding removed, one a pass; a "%" no pass can
// decode ends the passes. False in complete, with the text as given, when it is still
// encoded after the most levels a link needs.
QString decoded(const QString &text, bool *complete)
{
    QString plain = text;
    // Each pass decodes one level. A pass that changes nothing ends the loop. For example, "%2541"
    // becomes "%41", then "A", and is complete.
    for (int level = 0; plain.contains(QLatin1Char('%')); ++level) {
        const QString once = QUrl::fromPercentEncoding(plain.toUtf8());
        if (once == plain)
            break;
        // The check comes only after a pass that still changed the text. So five levels decode
        // fully, while a sixth level returns the original text with complete set to false.
        if (level == mostEncodingLevels) {
            *complete = false;
            return text;
        }
        plain = once;
    }
    *complete = true;
    return plain;
}

// Links from the network open only on the web or as mail, and only once decoded.
bool isOpenable(const QString &link)
{
    // The pattern is anchored at the start and ignores case, so "HTTPS:" passes while " http:" and
    // any other scheme fail.
    static const QRegularExpression allowed(QStringLiteral("\\A(https?|mailto):"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The scheme is checked on the decoded text, so an encoded scheme is judged by what it decodes
    // to.
    bool complete = false;
    const QString plain = decoded(link, &complete);
    if (!complete) {
        LOG_WARNING() << "!!! A community link still percent-encoded after" << mostEncodingLevels
                      << "levels is not opened";
        return false;
    }
    if (!allowed.match(plain).hasMatch()) {
        LOG_WARNING() << "!!! A community link whose scheme is not http, https or mailto is not opened";
        return false;
    }
    return true;
}

// The row's text as it is shown: icon names rewritten, then escaped.
QString shown(QString text)
{
    // Order matters: icon names are rewritten on the text first, and the result is then escaped
    // for HTML.
    IconHandler::unescape(text);
    return escaped(text);
}

QString dateText(const QDateTime &time)
{
    // An invalid time or the epoch start shows no date. A time of exactly midnight counts as
    // date-only and shows weekday, day, short month and year; any other time uses Qt's text
    // format.
    if (!time.isValid() || time.toSecsSinceEpoch() == 0)
        return QString();
    if (time.time() == QTime(0, 0, 0, 0))
        return time.toString(QStringLiteral("ddd d MMM yyyy"));
    return time.toString(Qt::TextDate);
}

} // namespace

CommunityItem::CommunityItem()
{
    // Every constructor starts the row as not new and without its additional part.
    setNewNotification(false);
    setShowAdditional(false);
}

// Delegates with an empty picture URL.
CommunityItem::CommunityItem(QDateTime eventTime, QString person, QString description,
                             QString group)
    : CommunityItem(std::move(eventTime), std::move(person), std::move(description),
                    std::move(group), QUrl(QString()))
{
}

CommunityItem::CommunityItem(QDateTime eventTime, QString person, QString description,
                             QString group, QUrl url)
    : eventTime(std::move(eventTime))
    , person(escaped(person))
    , description(escaped(description))
    , group(std::move(group))
    , url(std::move(url))
{
    setNewNotification(false);
    setShowAdditional(false);
}

CommunityItem::CommunityItem(CommunityEvent::MessageEvent &event, QString group)
    : eventTime(event.getEventTime())
    , downloadTime(event.getDownloadTime())
    , person(escaped(event.getSender()))
    , description(escaped(event.getDescription()))
    , group(std::move(group))
    , topic(escaped(event.getTopic()))
    , sourceId(event.getSource())
{
    // Only a non-empty photo is kept as the row's picture.
    const QUrl photo = event.getPhotoForMessage();
    if (!photo.isEmpty())
        url = photo;
    // Both the address and the portal name come from the same source id.
    setLinkForBrowser(event.getLinkForBrowser());
    setAddressFromPluginName(event.getSource());
    setPortalNameFromPluginName(event.getSource());
    setNewNotification(false);
    setShowAdditional(false);
}

CommunityItem::CommunityItem(CommunityEvent::JubileeEvent &event, QString group)
    : eventTime(event.getEventTime())
    , downloadTime(event.getDownloadTime())
    , person(escaped(event.getSender()))
    , description(escaped(event.getDescription()))
    , group(std::move(group))
    , sourceId(event.getSource())
{
    setLinkForBrowser(event.getLinkForBrowser());
    setAddressFromPluginName(event.getSource());
    setPortalNameFromPluginName(event.getSource());
    setNewNotification(false);
    setShowAdditional(false);
}

CommunityItem::CommunityItem(CommunityEvent::MediaEvent &event, QString group)
    : eventTime(event.getEventTime())
    , downloadTime(event.getDownloadTime())
    , person(escaped(event.getSender()))
    , description(escaped(event.getDescription()))
    , group(std::move(group))
    , sourceId(event.getSource())
{
    setLinkForBrowser(event.getLinkForBrowser());
    setAddressFromPluginName(event.getSource());
    setPortalNameFromPluginName(event.getSource());
    const QList<QUrl> urls = event.getUrls();
    // The display-photo flag decides whether the first URL is shown as the picture or stored as
    // the address, which a double click uses when there is no browser link. Any further URLs are
    // not used.
    if (!urls.isEmpty()) {
        if (event.getDisplayPhoto())
            url = urls.first();
        else
            address = urls.first();
    }
    setNewNotification(false);
    setShowAdditional(false);
}

CommunityItem::ActiveIconLookup &CommunityItem::activeIconLookup()
{
    // A function-local static: one lookup shared by every row, created on first use and empty
    // until one is set.
    static ActiveIconLookup lookup;
    return lookup;
}

void CommunityItem::setActiveIconLookup(ActiveIconLookup lookup)
{
    activeIconLookup() = std::move(lookup);
}

void CommunityItem::doubleClick(WebTreeActionHelper *helper)
{
    // The browser link wins; the portal page from setAddressFromPluginName is the fallback.
    const QString link = (linkForBrowser.isEmpty() ? address : linkForBrowser).toString();
    // An empty link is still passed to openUri. A link that fails isOpenable is skipped, but the
    // browser is opened anyway.
    if (link.isEmpty() || isOpenable(link))
        helper->fakeWebPage()->openUri(browserName, getSourceId(), link, true);
    helper->fakeWebPage()->openBrowser(browserName);
    emit browserOpened();
}

void CommunityItem::handleLink(WebTreeActionHelper *, QString, QString)
{
}

void CommunityItem::createContextMenu()
{
}

QString CommunityItem::toXML()
{
    const ActiveIconLookup &lookup = activeIconLookup();
    // Without an installed lookup, the icon source is empty.
    const QString icon = lookup ? lookup(sourceId) : QString();
    // The icon path sits inside a single-quoted src attribute, so it is escaped.
    QString markup = QLatin1String("<html><div style=\"float:left; width:20px; \"><img src='")
        + escaped(icon)
        + QLatin1String("' style=\"max-height:20px; max-width:20px;\"/><br/></div>"
                        "<div class=\"MainCommunityContent\" style=\"margin-left: 25px;\">");
    // A new notification gets a star in front of its content.
    if (isNewNotification())
        markup += QLatin1String("<img class='Star' src='img/star.png'/>");
    markup += QLatin1String("<div style=\"float:left; padding-right:7px;\">");
    if (!url.isEmpty()) {
        // Pictures come from the web or as image data only, like avatars.
        if (AvatarInfo::isPictureAddress(url)) {
            // The picture URL is percent-decoded once and then escaped for the single-quoted src
            // attribute.
            markup += QLatin1String("<img class='CommunityPhoto' src='")
                + escaped(QUrl::fromPercentEncoding(url.toString().toUtf8())) + QLatin1String("'/>");
        } else {
            LOG_DEBUG() << "A community picture that is no web address or image data is not shown";
        }
    }
    markup += QLatin1String("</div>");
    // A " - " separator follows a part only when a later part is present. For example, a person
    // and a description with no topic give "Nick - description".
    if (!person.isEmpty()) {
        markup += QLatin1String("<span class='Nick'>") + shown(person) + QLatin1String("</span>");
        if (!topic.isEmpty() || !description.isEmpty())
            markup += QLatin1String(" - ");
    }
    if (!topic.isEmpty()) {
        markup += QLatin1String("<span class='Topic'>") + shown(topic) + QLatin1String("</span>");
        if (!description.isEmpty())
            markup += QLatin1String(" - ");
    }
    if (!description.isEmpty()) {
        markup += QLatin1String("<span class='ItemDescription'>") + shown(description)
            + QLatin1String("</span>");
    }
    // The Date div is written even when dateText gives an empty string.
    markup += QLatin1String("<div class='Date'>") + dateText(eventTime)
        + QLatin1String("</div></div></html>");
    return markup;
}

QDateTime CommunityItem::getEventTime() const
{
    return eventTime;
}

QDateTime CommunityItem::getDownloadTime() const
{
    return downloadTime;
}

QDateTime CommunityItem::getDateTimeToCompare() const
{
    // A missing or epoch event time falls back to the download time. An event time of exactly
    // midnight counts as date-only, so with a download time of 14:30 it sorts as that day at
    // 14:30.
    if (eventTime.isNull() || !eventTime.isValid() || eventTime.toSecsSinceEpoch() == 0)
        return downloadTime;
    if (eventTime.time() != QTime(0, 0, 0, 0))
        return eventTime;
    return QDateTime(eventTime.date(), downloadTime.time());
}

QString CommunityItem::getPerson() const
{
    return person;
}

QString CommunityItem::getDescription() const
{
    return description;
}

QString CommunityItem::getGroup() const
{
    return group;
}

QString CommunityItem::getTopic() const
{
    return topic;
}

void CommunityItem::setTopic(QString topic)
{
    this->topic = std::move(topic);
}

QString CommunityItem::getPortalName() const
{
    return portalName;
}

void CommunityItem::setPortalName(QString name)
{
    portalName = std::move(name);
}

void CommunityItem::setPortalNameFromPluginName(QString sourceId)
{
    // For example, "facebook.com::login" gives "facebook.com"; an id without "::" is kept whole.
    const int separator = sourceId.indexOf(QLatin1String("::"));
    portalName = separator < 0 ? sourceId : sourceId.left(separator);
}

QString CommunityItem::getSourceId() const
{
    return sourceId;
}

QUrl CommunityItem::getLinkForBrowser() const
{
    return linkForBrowser;
}

void CommunityItem::setLinkForBrowser(QUrl link)
{
    bool complete = false;
    // When decoding gives up, decoded returns the original text, so the link is kept still
    // encoded.
    QByteArray bytes = decoded(link.toString(), &complete).toUtf8();
    if (!complete)
        LOG_WARNING() << "!!! A community link still percent-encoded after" << mostEncodingLevels
                      << "levels is kept as given";
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    linkForBrowser = QUrl(QString::fromUtf8(bytes));
}

QUrl CommunityItem::getPhotoForMessage() const
{
    return photoForMessage;
}

void CommunityItem::setPhotoForMessage(QUrl photo)
{
    photoForMessage = std::move(photo);
}

QUrl CommunityItem::getUrl() const
{
    return url;
}

void CommunityItem::setUrl(QUrl url)
{
    this->url = std::move(url);
}

QUrl CommunityItem::getAddress() const
{
    return address;
}

void CommunityItem::setAddress(QUrl address)
{
    this->address = std::move(address);
}

void CommunityItem::setAddress(QString address)
{
    this->address = QUrl(address);
}

void CommunityItem::setAddressFromPluginName(QString sourceId)
{
    // The first match in table order wins; a source id that matches no key leaves the address
    // unchanged.
    for (const PortalPage &portal : portalPages) {
        if (sourceId.startsWith(portal.key)) {
            setAddress(QString(portal.page));
            return;
        }
    }
}

bool CommunityItem::operator<(const CommunityItem &other) const
{
    // The comparison is reversed, so an ascending sort puts the latest compared time first.
    return other.getDateTimeToCompare() < getDateTimeToCompare();
}
