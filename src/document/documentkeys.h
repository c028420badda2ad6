#pragma once

// Element and attribute names of ".transform" documents and the format version, shared by
// the document writer and the document reader. Keys are stored exactly as spelled here
// (capitals and all) for compatibility with existing files.
//
// Value forms (see DocumentWriter for the writing functions):
// - int / bool: decimal, bools as "1" or "0";
// - real: shortest decimal text that reads back to the same double, percent-encoded
//   (older files hold 6 significant digits, which read the same way);
// - text: percent-encoded UTF-8 (A-Z a-z 0-9 - . _ ~ kept), left out when empty;
// - text list / int list: items percent-encoded one by one and joined by a raw U+001F;
//   older files join with "^" (only when the value holds no U+001F);
// - raw text: written unchanged (column references, option texts, pending output texts).
//
// Option texts ("parameter" "value"): the attribute holds percent-encoded fields joined by a
// raw U+001F (older files: "^"). The reader hands the attribute text as it stands, NOT
// percent-decoded, to Parameter::setPendingText(); Parameter::fromString() splits the raw
// text into fields first and decodes each field, so a field may hold U+001F or "^" itself.

#include <QLatin1String>

namespace DocumentKeys {

// Format version written by this program; documents above it are "newer".
constexpr int CurrentVersion = 86;
// Filter and If operator codes 14 and 15 became 19 and 20 at this version.
constexpr int OperatorMigrationVersion = 57;
// The batch log verbosity key is "verbosity" from this version on ("verbose" before).
constexpr int BatchVerbosityVersion = 84;

// Document type name and root.
constexpr QLatin1String DocType("Quarrow");
constexpr QLatin1String Root("root");

// Sections, children of "root", in the order written.
constexpr QLatin1String Meta("meta");
constexpr QLatin1String Inputs("inputs");
constexpr QLatin1String Transforms("transforms");
constexpr QLatin1String Outputs("outputs");
constexpr QLatin1String Charts("charts");
constexpr QLatin1String Notes("notes");
constexpr QLatin1String Connections("connections");
constexpr QLatin1String BatchValues("batch_values");
constexpr QLatin1String BatchLogging("batch_logging");

// Item elements inside the sections.
constexpr QLatin1String Input("input");
constexpr QLatin1String Transform("transform");
constexpr QLatin1String Output("output");
constexpr QLatin1String Chart("chart");
constexpr QLatin1String Note("note");
constexpr QLatin1String Connection("connection");
constexpr QLatin1String BatchValue("batch_value");
constexpr QLatin1String Parameters("parameters");
constexpr QLatin1String Parameter("parameter");

// Meta keys: child elements of "meta" with one attribute "value".
constexpr QLatin1String Value("value");
constexpr QLatin1String MetaVersion("version");
constexpr QLatin1String MetaLastSavedBy("last_saved_by");
constexpr QLatin1String MetaLocale("locale");
constexpr QLatin1String MetaSnapToGrid("snap_to_grid");
constexpr QLatin1String MetaNotes("notes");
constexpr QLatin1String MetaDocPath("doc_path");
constexpr QLatin1String MetaAutoRunOn("auto_run_on");

// Attributes shared by several item records.
constexpr QLatin1String Id("id");
constexpr QLatin1String Name("name");
constexpr QLatin1String Comment("comment");
constexpr QLatin1String Alias("alias");
constexpr QLatin1String PosV12("pos_v12");
constexpr QLatin1String Pos("pos");
constexpr QLatin1String Path("path");
constexpr QLatin1String FileType("file_type");
constexpr QLatin1String Delimiter("delimiter");
constexpr QLatin1String CustomDelimiter("custom_delimiter");
constexpr QLatin1String Quote("quote");
constexpr QLatin1String Encoding("encoding");
constexpr QLatin1String Worksheet("worksheet");

// Input records.
constexpr QLatin1String Medium("medium");
constexpr QLatin1String IgnoredRows("ignored_rows");
constexpr QLatin1String Header("header");
// Not in files written before the pending header state was kept: 1 when the header is still
// to be detected at the next read ("header" is then 0).
constexpr QLatin1String HeaderPending("header_pending");
constexpr QLatin1String Watching("watching");
constexpr QLatin1String JsonArraysAsRows("json_arrays_as_rows");
constexpr QLatin1String Trim("trim");
constexpr QLatin1String Simplify("simplify");
constexpr QLatin1String IgnoreEmpty("ignore_empty");
constexpr QLatin1String IgnoreEmptyCols("ignore_empty_cols");
constexpr QLatin1String IgnoreExcelHiddenCols("ignore_excel_hidden_cols");
constexpr QLatin1String IgnoreExcelHiddenRows("ignore_excel_hidden_rows");
// Older files (version 71 and below) only.
constexpr QLatin1String IgnoreExcelHidden("ignore_excel_hidden");
constexpr QLatin1String ShowMeta("show_meta");
constexpr QLatin1String MetaText("meta_text");
constexpr QLatin1String MetaColName("meta_col_name");
constexpr QLatin1String SchemaInUse("schema_in_use");
constexpr QLatin1String SchemaColName("schema_col_name");
constexpr QLatin1String SchemaMissingValue("schema_missing_value");
constexpr QLatin1String SchemaMissingCols("schema_missing_cols");
constexpr QLatin1String SchemaReorderCols("schema_reorder_cols");
constexpr QLatin1String SchemaExtraCols("schema_extra_cols");
constexpr QLatin1String MultiFileFolder("multi_file_folder");
constexpr QLatin1String MultiFileMatch("multi_file_match");
constexpr QLatin1String MultiSheetMatch("multi_sheetmatch");
constexpr QLatin1String MultiFileRecurse("multi_file_recurse");
constexpr QLatin1String IgnoreRepeatedDelim("ignore_repeated_delim");
constexpr QLatin1String AutoFixedWidths("auto_fixed_widths");
constexpr QLatin1String FixedWidths("fixed_widths");
constexpr QLatin1String Text("text");

// Transform option records ("parameter" elements); Name and Value as above.
constexpr QLatin1String Type("type");
// Beside a positional option text: the column names its positions were written for, in the
// option text form (readers that do not know it skip it).
constexpr QLatin1String ColumnNames("column_names");

// Output records.
constexpr QLatin1String SingleOrMulti("single_or_multi");
constexpr QLatin1String MultiFileColumn("multi_file_column");
constexpr QLatin1String MultiFileConfirm("multi_file_confirm");
constexpr QLatin1String LineEndings("line_endings");
constexpr QLatin1String ExcelOutput("excel_output");
constexpr QLatin1String ExcelUseStyleTemplate("excel_use_style_template");
constexpr QLatin1String ExcelStyleTemplatePath("excel_style_template_path");
constexpr QLatin1String ExcelManualColFormats("excel_manual_col_formats");
constexpr QLatin1String JsonTypes("json_types");
constexpr QLatin1String JsonManualColTypes("json_manual_col_types");
constexpr QLatin1String Bom("bom");
constexpr QLatin1String XmlAboveRoot("xml_above_root");
constexpr QLatin1String XmlRoot("xml_root");
constexpr QLatin1String XmlBelowRoot("xml_below_root");
constexpr QLatin1String XmlRow("xml_row");
constexpr QLatin1String HtmlEncode("html_encode");
constexpr QLatin1String EnableOutput("enable_output");
constexpr QLatin1String OverwriteSheet("overwrite_sheet");
constexpr QLatin1String WriteHeader("write_header");
constexpr QLatin1String WriteHeaderFirstAppendOnly("write_header_first_append_only");
constexpr QLatin1String RemoveEmpty("remove_empty");
constexpr QLatin1String FileComment("file_comment");

// Chart records.
constexpr QLatin1String ChartType("chart_type");
constexpr QLatin1String ChartXColumn("chart_x_column");
constexpr QLatin1String ChartXAs("chart_x_as");
constexpr QLatin1String ChartYColumns("chart_y_columns");
constexpr QLatin1String ChartLayout("chart_layout");
constexpr QLatin1String ChartFacetsAcross("chart_facets_across");
constexpr QLatin1String WriteFile("write_file");
constexpr QLatin1String ChartImageType("chart_image_type");
constexpr QLatin1String ChartImageWidth("chart_image_width");
constexpr QLatin1String ChartImageHeight("chart_image_height");
constexpr QLatin1String ChartPdfSize("chart_pdf_size");
constexpr QLatin1String ChartPdfOrientation("chart_pdf_orientation");
constexpr QLatin1String ChartShowXAxis("chart_show_x_axis");
constexpr QLatin1String ChartShowXAxisGrid("chart_show_x_axis_grid");
constexpr QLatin1String ChartXAxisTitleOption("chart_x_axis_title_option");
constexpr QLatin1String ChartXAxisCustomTitle("chart_x_axis_custom_title");
constexpr QLatin1String ChartXAxisScale("chart_x_axis_scale");
constexpr QLatin1String ChartXAxisMinRangeOption("chart_x_axis_min_range_option");
constexpr QLatin1String ChartXAxisMinRangeCustomValue("chart_x_axis_min_range_custom_value");
constexpr QLatin1String ChartXAxisNiceValues("chart_x_axis_nice_values");
constexpr QLatin1String ChartXAxisMaxRangeOption("chart_x_axis_max_range_option");
constexpr QLatin1String ChartXAxisMaxRangeCustomValue("chart_x_axis_max_range_custom_value");
constexpr QLatin1String ChartXAxisShowLabels("chart_x_axis_show_labels");
constexpr QLatin1String ChartXAxisLabelAngle("chart_x_axis_label_angle");
constexpr QLatin1String ChartXAxisLabelFormat("chart_x_axis_label_format");
constexpr QLatin1String ChartXAxisLabelPrecision("chart_x_axis_label_precision");
constexpr QLatin1String ChartXAxisLabelDateFormat("chart_x_axis_label_date_format");
constexpr QLatin1String ChartShowYAxis("chart_show_y_axis");
constexpr QLatin1String ChartShowYAxisGrid("chart_show_y_axis_grid");
constexpr QLatin1String ChartYAxisTitleOption("chart_y_axis_title_option");
constexpr QLatin1String ChartYAxisCustomTitle("chart_y_axis_custom_title");
constexpr QLatin1String ChartYAxisScale("chart_y_axis_scale");
constexpr QLatin1String ChartYAxisMinRangeOption("chart_y_axis_min_range_option");
constexpr QLatin1String ChartYAxisMinRangeCustomValue("chart_y_axis_min_range_custom_value");
constexpr QLatin1String ChartYAxisMaxRangeOption("chart_y_axis_max_range_option");
constexpr QLatin1String ChartYAxisMaxRangeCustomValue("chart_y_axis_max_range_custom_value");
constexpr QLatin1String ChartYAxisSameRangeAllFacets("chart_y_axis_same_range_all_facets");
constexpr QLatin1String ChartYAxisNiceValues("chart_y_axis_nice_values");
constexpr QLatin1String ChartYAxisShowLabels("chart_y_axis_show_labels");
constexpr QLatin1String ChartYAxisLabelAngle("chart_y_axis_label_angle");
constexpr QLatin1String ChartYAxisLabelFormat("chart_y_axis_label_format");
constexpr QLatin1String ChartYAxisLabelPrecision("chart_y_axis_label_precision");
constexpr QLatin1String ChartTheme("chart_theme");
constexpr QLatin1String ChartTitleOption("chart_title_option");
constexpr QLatin1String ChartCustomTitle("chart_custom_title");
constexpr QLatin1String ChartLegendPosition("chart_legend_position");
constexpr QLatin1String ChartLineThickness("chart_line_thickness");
constexpr QLatin1String ChartOpacity("chart_opacity");
constexpr QLatin1String ChartShowLineDataPoints("chart_show_Line_data_points");
constexpr QLatin1String ChartPointSizeOption("chart_point_size_option");
constexpr QLatin1String ChartCustomPointsSize("chart_custom_points_size");
constexpr QLatin1String ChartPdfResolution("chart_pdf_resolution");

// Note records.
constexpr QLatin1String Color("color");
constexpr QLatin1String Arrow("arrow");

// Connection records.
constexpr QLatin1String StartId("start_id");
constexpr QLatin1String EndId("end_id");

// Batch records ("batch_value": Row, Alias, Value; "batch_logging": the rest and Path).
constexpr QLatin1String Row("row");
constexpr QLatin1String Verbosity("verbosity");
// Older files (version 83 and below) only.
constexpr QLatin1String Verbose("verbose");
constexpr QLatin1String Enabled("enabled");
constexpr QLatin1String Mode("mode");

} // namespace DocumentKeys
