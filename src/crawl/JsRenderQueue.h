#pragma once

#include "crawl/JsRenderService.h"

#include <QString>

class KstvUrlFetch;

/// Hands the pages of records whose site renders JavaScript to the render service and delivers
/// each rendered page through the record's own data and finish callbacks, as if the connection
/// had read it. The record keeps a handle (`setWTG`) whose `stopLoading` drops the render.
/// Main thread only; the service must outlive the records' handles.
class JsRenderQueue {
public:
    explicit JsRenderQueue(JsRenderService& service);

    /// Starts rendering the page of `fetch`'s record (its kept request), giving up after
    /// `timeoutSeconds`. The fetch must stay alive until it has finished or the record's handle
    /// was told to stop. Answers false when the record kept no request.
    bool renderPage(KstvUrlFetch& fetch, double timeoutSeconds);

    /// Sub-resources not fetched while rendering: images and video by suffix, fonts, vector
    /// graphics, subtitles, and known advertising, tracking and login hosts.
    static bool isRequestImage(const QString& url);

private:
    JsRenderService& m_service;
};
