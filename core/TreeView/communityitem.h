#ifndef HOLLET_COMMUNITYITEM_H
#define HOLLET_COMMUNITYITEM_H

// The row of one community event (a message, a birthday or anniversary, or media) in the
// community list: newest first, opened in the built-in browser on a double click.

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>

#include "TreeView/webtreeitem.h"

namespace CommunityEvent {
class JubileeEvent;
class MediaEvent;
class MessageEvent;
} // namespace CommunityEvent

class CommunityItem : public WebTreeItem
{
    Q_OBJECT
public:
    // The file path of the active filter icon of a community account (portal name, "::",
    // login); empty when none is known.
    using ActiveIconLookup = std::function<QString(const QString &sourceId)>;

    CommunityItem();
    // Person and description are escaped for HTML; the group text and the picture are kept
    // as given.
    CommunityItem(QDateTime eventTime, QString person, QString description, QString group);
    CommunityItem(QDateTime eventTime, QString person, QString description, QString group,
                  QUrl url);
    // From an event: its texts escaped, portal, page and browser link derived from it.
    CommunityItem(CommunityEvent::MessageEvent &event, QString group);
    CommunityItem(CommunityEvent::JubileeEvent &event, QString group);
    // The first media URL is the picture with the display-photo flag, else the address.
    CommunityItem(CommunityEvent::MediaEvent &event, QString group);

    // Where every row reads its account's active icon; none is set until the community
    // module installs one.
    static void setActiveIconLookup(ActiveIconLookup lookup);

    // Opens the browser link (else the address) in the built-in browser, then the browser.
    void doubleClick(WebTreeActionHelper *helper) override;
    void handleLink(WebTreeActionHelper *helper, QString action, QString argument) override;
    // A community row has no menu.
    void createContextMenu() override;
    QString toXML() override;

    QDateTime getEventTime() const;
    QDateTime getDownloadTime() const;
    // The event time, unless it is missing or the epoch start (then the download time); an
    // event time at exactly midnight takes the download time's time of day.
    QDateTime getDateTimeToCompare() const;
    QString getPerson() const;
    QString getDescription() const;
    QString getGroup() const;
    QString getTopic() const;
    void setTopic(QString topic);
    QString getPortalName() const;
    void setPortalName(QString name);
    // The part of the account id before its first "::".
    void setPortalNameFromPluginName(QString sourceId);
    QString getSourceId() const;
    QUrl getLinkForBrowser() const;
    // Stores the link with every level of percent-encoding removed, cut at a NUL.
    void setLinkForBrowser(QUrl link);
    QUrl getPhotoForMessage() const;
    void setPhotoForMessage(QUrl photo);
    QUrl getUrl() const;
    void setUrl(QUrl url);
    QUrl getAddress() const;
    void setAddress(QUrl address);
    void setAddress(QString address);
    // The page of the portal whose key the account id begins with; unchanged when none.
    void setAddressFromPluginName(QString sourceId);

    using WebTreeItem::operator<;
    // True when this row is newer: community rows sort newest first.
    bool operator<(const CommunityItem &other) const;

signals:
    void browserOpened();

private:
    static ActiveIconLookup &activeIconLookup();

    QDateTime eventTime;
    QDateTime downloadTime;
    QString person;
    QUrl linkForBrowser;
    QUrl photoForMessage;
    QString description;
    QString group;
    QUrl url;
    QString topic;
    QString portalName;
    QUrl address;
    QString sourceId;
};

#endif
