-- Cycles through a list of request paths, one a line, closing the connection after each response
-- as the crawl does, so wrk measures the same connect-request-close pattern.
--
--   wrk -c 16 -t 4 -d 20s -s bench/wrk-urls.lua http://127.0.0.1:PORT -- paths.txt

local paths = {}
local index = 1

function init(args)
    local file = assert(io.open(args[1] or "paths.txt", "r"))
    for line in file:lines() do
        if #line > 0 then
            paths[#paths + 1] = line
        end
    end
    file:close()
    -- Threads start at different places so they do not all ask for the same pages together.
    index = (wrk.thread:get("id") or 0) * 7919 % #paths + 1
end

local counter = 0
function setup(thread)
    thread:set("id", counter)
    counter = counter + 1
end

function request()
    local path = paths[index]
    index = index % #paths + 1
    return wrk.format("GET", path, { ["Connection"] = "close", ["Accept-Encoding"] = "gzip, deflate" })
end
