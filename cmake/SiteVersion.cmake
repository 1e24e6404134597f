# cmake -DSITE=DIR -DSOURCE=web/sw.js -P SiteVersion.cmake: writes DIR/sw.js (and
# DIR/version.js) with the version named after the site's files, so a service worker sees a new version exactly
# when a file changed.
set(all "")
foreach(f index.html page.js sonaris.js sonaris.wasm sonaris.data manifest.webmanifest icon-192.png icon-512.png)
  if(EXISTS ${SITE}/${f})
    file(SHA256 ${SITE}/${f} h)
    string(APPEND all "${f}:${h};")
  endif()
endforeach()
string(SHA256 digest "${all}")
string(SUBSTRING ${digest} 0 16 SONARIS_SITE_VERSION)
configure_file(${SOURCE} ${SITE}/sw.js @ONLY)
# The page knows it too: the voices it keeps between visits are named after it.
file(WRITE ${SITE}/version.js "var SONARIS_SITE_VERSION = \"${SONARIS_SITE_VERSION}\";\n")
