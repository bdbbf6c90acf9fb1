# The report tool. It reads DRS input files with its own reader (the DRS language is free in its
# columns, so the program's fixed-column layout reader is not used) and does not link the program's
# library. Its routines are a library of their own (the tests and the fuzz target link it); main.cpp
# only parses the command line. The page's scripts are compiled in: web/embed_web.cmake writes them
# into a generated source from the pinned npm packages in web/node_modules.
find_package(nlohmann_json REQUIRED)
find_package(Eigen3 REQUIRED NO_MODULE)
find_package(CLI11 REQUIRED)
set(TAVRIL_REPORT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/drs_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drs_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vapour_pressure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/consistency.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/charts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_html.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_file.cpp)
set(TAVRIL_REPORT_LIBRARIES nlohmann_json::nlohmann_json Eigen3::Eigen)
set(TAVRIL_REPORT_WEB_DIR ${CMAKE_CURRENT_LIST_DIR}/web)
set(TAVRIL_REPORT_WEB_INPUTS
  ${TAVRIL_REPORT_WEB_DIR}/embed_web.cmake
  ${TAVRIL_REPORT_WEB_DIR}/report.js
  ${TAVRIL_REPORT_WEB_DIR}/report.css
  ${TAVRIL_REPORT_WEB_DIR}/package-lock.json)

# Adds the command that writes OUT (the page's scripts as a C++ source) to the calling project.
function(tavril_report_web_assets out)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${TAVRIL_REPORT_WEB_DIR} -DOUT=${out} -P ${TAVRIL_REPORT_WEB_DIR}/embed_web.cmake
    DEPENDS ${TAVRIL_REPORT_WEB_INPUTS}
            ${TAVRIL_REPORT_WEB_DIR}/node_modules/vega/build/vega.min.js
            ${TAVRIL_REPORT_WEB_DIR}/node_modules/vega-lite/build/vega-lite.min.js
            ${TAVRIL_REPORT_WEB_DIR}/node_modules/vega-embed/build/vega-embed.min.js
            ${TAVRIL_REPORT_WEB_DIR}/node_modules/vega-interpreter/build/vega-interpreter.js
    COMMENT "Embedding the report page's scripts"
    VERBATIM)
endfunction()
