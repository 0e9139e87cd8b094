#pragma once

#include "sitemap/SitemapPageSource.h"

#include <QList>

#include <functional>
#include <utility>

/// Hands out a fixed list of pages.
class SitemapPageList final : public SitemapPageSource {
public:
    explicit SitemapPageList(QList<SitemapPage> pages)
        : m_pages(std::move(pages))
    {
    }
    bool next(SitemapPage& page) override
    {
        if (m_next >= m_pages.size())
            return false;
        page = m_pages[m_next++];
        return true;
    }

private:
    QList<SitemapPage> m_pages;
    qsizetype m_next = 0;
};

/// Hands out `count` pages made on the fly by `make` (0-based index), so large sitemaps need no
/// list of their own.
class GeneratedSitemapPages final : public SitemapPageSource {
public:
    GeneratedSitemapPages(int count, std::function<void(int, SitemapPage&)> make)
        : m_count(count)
        , m_make(std::move(make))
    {
    }
    bool next(SitemapPage& page) override
    {
        if (m_next >= m_count)
            return false;
        m_make(m_next++, page);
        return true;
    }

private:
    int m_count;
    int m_next = 0;
    std::function<void(int, SitemapPage&)> m_make;
};
