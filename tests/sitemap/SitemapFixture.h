#pragma once

#include "sitemap/SitemapCollection.h"

#include "model/KstvScanStore.h"
#include "model/KstvUrl.h"

#include <QStringList>

#include <gtest/gtest.h>

/// Pages as a scan leaves them in the SEO page collection, named by their last path segment.
class SitemapFixture : public ::testing::Test {
public:
    /// A page that succeeded, named by its path after the site's root ("" is the home page);
    /// the `with...` calls change one property each.
    struct PageSpec {
        PageSpec(QString pagePath, int pageDistance)
            : path(std::move(pagePath))
            , distance(pageDistance)
        {
        }
        PageSpec& withStatus(QString text) { return set(status, std::move(text)); }
        PageSpec& withTitle(QString text) { return set(title, std::move(text)); }
        /// Absolute, or a path after the site's root.
        PageSpec& withCanonical(QString url) { return set(canonical, std::move(url)); }
        PageSpec& withNoindex() { return set(noindex, true); }
        /// Served as a file rather than a page (a PDF).
        PageSpec& asFile() { return set(file, true); }
        /// Filtered out of the table (its first visibility flag clear).
        PageSpec& hidden() { return set(visible, false); }
        PageSpec& withLastModified(QString text) { return set(lastModified, std::move(text)); }
        PageSpec& withChangeFrequency(QString text) { return set(changeFrequency, std::move(text)); }
        /// Link texts of the page's images, which are named after the page.
        PageSpec& withImages(QStringList linkTexts) { return set(images, std::move(linkTexts)); }

        QString path;
        int distance = 0;
        QString status = QStringLiteral("200 OK");
        QString title;
        QString canonical;
        bool noindex = false;
        bool file = false;
        bool visible = true;
        QString lastModified;
        QString changeFrequency;
        QStringList images;

    private:
        template <typename T> PageSpec& set(T& field, T value)
        {
            field = std::move(value);
            return *this;
        }
    };

    static PageSpec page(QString path, int distance = 0) { return PageSpec(std::move(path), distance); }

    static QString siteUrl(const QString& path) { return QStringLiteral("https://site.test/") + path; }

protected:
    KstvUrl* makePage(const PageSpec& spec)
    {
        KstvUrl* page = store.createUrl();
        page->setLinkUrlTrimQuery(siteUrl(spec.path), false);
        page->setDistanceFromHome(spec.distance);
        page->setStatusText(spec.status);
        page->setLinkPageTitle(spec.title);
        if (!spec.canonical.isEmpty())
            page->setCanonical(
                spec.canonical.startsWith(QLatin1String("https:")) ? spec.canonical : siteUrl(spec.canonical));
        page->setHeadContainsNoIndex(spec.noindex);
        page->setIsHTML(!spec.file);
        page->setVisible(spec.visible);
        page->setTargetLastModified(spec.lastModified);
        page->setChangeFrequency(spec.changeFrequency);
        for (qsizetype i = 0; i < spec.images.size(); ++i) {
            KstvUrl* image = store.createUrl();
            image->setLinkUrlTrimQuery(siteUrl(QStringLiteral("img/%1-%2.png").arg(spec.path).arg(i)), false);
            image->setIsImage(true);
            store.addInstance(page, image, spec.images.at(i), {}, {}, {});
        }
        return page;
    }

    void setPages(const QList<PageSpec>& specs)
    {
        QList<KstvUrl*> pages;
        for (const PageSpec& spec : specs)
            pages.append(makePage(spec));
        sitemap.setCollection(pages);
    }

    /// The paths of `pages`, for comparing lists.
    static QStringList paths(const QList<KstvUrl*>& pages)
    {
        QStringList names;
        for (const KstvUrl* page : pages)
            names.append(page->getActualLinkUrl().mid(siteUrl({}).size()));
        return names;
    }

    KstvScanStore store;
    SitemapCollection sitemap;
};
