# The web page of `ddhost web`: npm installs the locked packages into
# web/node_modules (only when it is missing or the lock file changed), Vite
# builds web/dist, and cmake/EmbedDir.cmake compiles web/dist into the
# library ddhost_web_assets (web/embedded.h).
option(DDHOST_WEB_PAGE "Build the web page with npm and embed it into ddhost" ON)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(WEB_DIST ${WEB_DIR}/dist)
set(WEB_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/web_assets.cpp)

if(DDHOST_WEB_PAGE)
  find_program(NODE_PROGRAM node)
  find_program(NPM_PROGRAM npm)
  if(NOT NODE_PROGRAM OR NOT NPM_PROGRAM)
    message(FATAL_ERROR
      "The web page of ddhost is built with Node.js and npm, and this machine has "
      "${NODE_PROGRAM} ${NPM_PROGRAM}. Run scripts/install-deps.sh (or make build), "
      "or configure with -DDDHOST_WEB_PAGE=OFF to build ddhost without its page.")
  endif()
  execute_process(COMMAND ${NODE_PROGRAM} --version OUTPUT_VARIABLE NODE_VERSION
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^v" "" NODE_VERSION "${NODE_VERSION}")
  if(NODE_VERSION VERSION_LESS 20.19)
    message(FATAL_ERROR
      "The web page's build tools need Node.js 20.19 or later; ${NODE_PROGRAM} is ${NODE_VERSION}. "
      "Install a newer Node.js, or configure with -DDDHOST_WEB_PAGE=OFF.")
  endif()

  # The stamp lives inside node_modules: removing node_modules installs again.
  set(WEB_NPM_STAMP ${WEB_DIR}/node_modules/.ddhost-npm-ci)
  add_custom_command(
    OUTPUT ${WEB_NPM_STAMP}
    COMMAND ${NPM_PROGRAM} ci --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${WEB_NPM_STAMP}
    DEPENDS ${WEB_DIR}/package-lock.json ${WEB_DIR}/package.json
    WORKING_DIRECTORY ${WEB_DIR}
    COMMENT "npm ci: the web page's packages, as package-lock.json pins them"
    VERBATIM)

  file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS ${WEB_DIR}/src/*)
  add_custom_command(
    OUTPUT ${WEB_ASSETS_CPP}
    COMMAND ${NPM_PROGRAM} run build --silent
    COMMAND ${CMAKE_COMMAND} -DDIR=${WEB_DIST} -DOUT=${WEB_ASSETS_CPP} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedDir.cmake
    DEPENDS ${WEB_NPM_STAMP} ${WEB_SOURCES} ${WEB_DIR}/index.html ${WEB_DIR}/vite.config.ts
            ${WEB_DIR}/tsconfig.json ${CMAKE_SOURCE_DIR}/cmake/EmbedDir.cmake
    WORKING_DIRECTORY ${WEB_DIR}
    COMMENT "npm run build: the web page, embedded into ddhost"
    VERBATIM)
else()
  add_custom_command(
    OUTPUT ${WEB_ASSETS_CPP}
    COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR}/no-web-page -DOUT=${WEB_ASSETS_CPP}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedDir.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/EmbedDir.cmake
    COMMENT "ddhost without its web page (DDHOST_WEB_PAGE=OFF)"
    VERBATIM)
endif()

add_library(ddhost_web_assets STATIC ${WEB_DIR}/embedded.cpp ${WEB_ASSETS_CPP})
target_include_directories(ddhost_web_assets PUBLIC ${CMAKE_BINARY_DIR}/include-views/web)

# Tests of the page itself; the C++ side's tests are in tests/web/.
# They test the page, not ddhost's C++: the sanitizer build (make test-asan) leaves them
# to the ordinary build.
function(add_web_page_tests)
  if(NOT DDHOST_WEB_PAGE OR DDHOST_SANITIZE)
    return()
  endif()
  add_test(NAME web_page_unit COMMAND ${NPM_PROGRAM} test --silent WORKING_DIRECTORY ${WEB_DIR})
  set_tests_properties(web_page_unit PROPERTIES LABELS web TIMEOUT 120)
  # The page in Debian's Chromium against the mock API (web/tests/mock-server.mjs).
  add_test(NAME web_page_browser
           COMMAND ${NODE_PROGRAM} --test --test-concurrency=1 tests/browser/
           WORKING_DIRECTORY ${WEB_DIR})
  set_tests_properties(web_page_browser PROPERTIES LABELS "browser;web" TIMEOUT 300
    ENVIRONMENT "DDHOST_WEB_SHOTS=${CMAKE_BINARY_DIR}/web-screenshots"
    RESOURCE_LOCK chromium)
  # The same tests against ddhost web itself over the simulated Quendal.
  add_test(NAME web_page_browser_ddhost
           COMMAND ${NODE_PROGRAM} tests/with-ddhost.mjs $<TARGET_FILE:ddhost>
           WORKING_DIRECTORY ${WEB_DIR})
  set_tests_properties(web_page_browser_ddhost PROPERTIES LABELS "browser;web" TIMEOUT 300
    ENVIRONMENT "DDHOST_WEB_SHOTS=${CMAKE_BINARY_DIR}/web-screenshots/ddhost;DDHOST_CLASS_REGISTRY=${CMAKE_BINARY_DIR}/ddhost-classes"
    RESOURCE_LOCK chromium)
endfunction()
