/*
 * Describes the skinned status button: its placement from AppElementSizes and one image path for
 * each of four looks (available, away, invisible and offline). The paths are stored as given and
 * never loaded here, and nothing in the class picks one for a given state.
 */
#ifndef HOLLET_SKINUTILS_APPSTATUSBUTTONS_H
#define HOLLET_SKINUTILS_APPSTATUSBUTTONS_H

// The skinned status button: its placement and one image path per presence state it shows.

#include "SkinUtils/appelementsizes.h"

class AppStatusButtons : public AppElementSizes
{
public:
    AppStatusButtons() = default;
    ~AppStatusButtons() override = default;

    virtual void setAvailableImage(const QString &path) { availableImage = path; }
    virtual void setAwayImage(const QString &path) { awayImage = path; }
    virtual void setInvisibleImage(const QString &path) { invisibleImage = path; }
    virtual void setOfflineImage(const QString &path) { offlineImage = path; }
    virtual QString getAvailableImage() const { return availableImage; }
    virtual QString getAwayImage() const { return awayImage; }
    virtual QString getInvisibleImage() const { return invisibleImage; }
    virtual QString getOfflineImage() const { return offlineImage; }

private:
    QString availableImage;
    QString awayImage;
    QString invisibleImage;
    QString offlineImage;
};

#endif
