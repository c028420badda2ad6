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

namespace DocumentKeys
{

// A key with its length counted at compile time: QLatin1String's one-argument constructor
// calls strlen, which not every compiler evaluates in a constant expression.
template <int N> constexpr QLatin1String key(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}

// Format version written by this program; documents above it are "newer".
constexpr int CurrentVersion = 86;
// Filter and If operator codes 14 and 15 became 19 and 20 at this version.
constexpr int OperatorMigrationVersion = 57;
// The batch log verbosity key is "verbosity" from this version on ("verbose" before).
constexpr int BatchVerbosityVersion = 84;

// Document type name and root.
constexpr QLatin1String DocType = key("Quarrow");
constexpr QLatin1String Root = key("root");

// Sections, children of "root", in the order written.
constexpr QLatin1String Meta = key("meta");
constexpr QLatin1String Inputs = key("inputs");
constexpr QLatin1String Transforms = key("transforms");
constexpr QLatin1String Outputs = key("outputs");
constexpr QLatin1String Charts = key("charts");
constexpr QLatin1String Notes = key("notes");
constexpr QLatin1String Connections = key("connections");
constexpr QLatin1String BatchValues = key("batch_values");
constexpr QLatin1String BatchLogging = key("batch_logging");

// Item elements inside the sections.
constexpr QLatin1String Input = key("input");
constexpr QLatin1String Transform = key("transform");
constexpr QLatin1String Output = key("output");
constexpr QLatin1String Chart = key("chart");
constexpr QLatin1String Note = key("note");
constexpr QLatin1String Connection = key("connection");
constexpr QLatin1String BatchValue = key("batch_value");
constexpr QLatin1String Parameters = key("parameters");
constexpr QLatin1String Parameter = key("parameter");

// Meta keys: child elements of "meta" with one attribute "value".
constexpr QLatin1String Value = key("value");
constexpr QLatin1String MetaVersion = key("version");
constexpr QLatin1String MetaLastSavedBy = key("last_saved_by");
constexpr QLatin1String MetaLocale = key("locale");
constexpr QLatin1String MetaSnapToGrid = key("snap_to_grid");
constexpr QLatin1String MetaNotes = key("notes");
constexpr QLatin1String MetaDocPath = key("doc_path");
constexpr QLatin1String MetaAutoRunOn = key("auto_run_on");

// Attributes shared by several item records.
constexpr QLatin1String Id = key("id");
constexpr QLatin1String Name = key("name");
constexpr QLatin1String Comment = key("comment");
constexpr QLatin1String Alias = key("alias");
constexpr QLatin1String PosV12 = key("pos_v12");
constexpr QLatin1String Pos = key("pos");
constexpr QLatin1String Path = key("path");
constexpr QLatin1String FileType = key("file_type");
constexpr QLatin1String Delimiter = key("delimiter");
constexpr QLatin1String CustomDelimiter = key("custom_delimiter");
constexpr QLatin1String Quote = key("quote");
constexpr QLatin1String Encoding = key("encoding");
constexpr QLatin1String Worksheet = key("worksheet");

// Input records.
constexpr QLatin1String Medium = key("medium");
constexpr QLatin1String IgnoredRows = key("ignored_rows");
constexpr QLatin1String Header = key("header");
// Not in files written before the pending header state was kept: 1 when the header is still
// to be detected at the next read ("header" is then 0).
constexpr QLatin1String HeaderPending = key("header_pending");
constexpr QLatin1String Watching = key("watching");
constexpr QLatin1String JsonArraysAsRows = key("json_arrays_as_rows");
constexpr QLatin1String Trim = key("trim");
constexpr QLatin1String Simplify = key("simplify");
constexpr QLatin1String IgnoreEmpty = key("ignore_empty");
constexpr QLatin1String IgnoreEmptyCols = key("ignore_empty_cols");
constexpr QLatin1String IgnoreExcelHiddenCols = key("ignore_excel_hidden_cols");
constexpr QLatin1String IgnoreExcelHiddenRows = key("ignore_excel_hidden_rows");
// Older files (version 71 and below) only.
constexpr QLatin1String IgnoreExcelHidden = key("ignore_excel_hidden");
constexpr QLatin1String ShowMeta = key("show_meta");
constexpr QLatin1String MetaText = key("meta_text");
constexpr QLatin1String MetaColName = key("meta_col_name");
constexpr QLatin1String SchemaInUse = key("schema_in_use");
constexpr QLatin1String SchemaColName = key("schema_col_name");
constexpr QLatin1String SchemaMissingValue = key("schema_missing_value");
constexpr QLatin1String SchemaMissingCols = key("schema_missing_cols");
constexpr QLatin1String SchemaReorderCols = key("schema_reorder_cols");
constexpr QLatin1String SchemaExtraCols = key("schema_extra_cols");
constexpr QLatin1String MultiFileFolder = key("multi_file_folder");
constexpr QLatin1String MultiFileMatch = key("multi_file_match");
constexpr QLatin1String MultiSheetMatch = key("multi_sheetmatch");
constexpr QLatin1String MultiFileRecurse = key("multi_file_recurse");
constexpr QLatin1String IgnoreRepeatedDelim = key("ignore_repeated_delim");
constexpr QLatin1String AutoFixedWidths = key("auto_fixed_widths");
constexpr QLatin1String FixedWidths = key("fixed_widths");
constexpr QLatin1String Text = key("text");

// Transform option records ("parameter" elements); Name and Value as above.
constexpr QLatin1String Type = key("type");
// Beside a positional option text: the column names its positions were written for, in the
// option text form (readers that do not know it skip it).
constexpr QLatin1String ColumnNames = key("column_names");

// Output records.
constexpr QLatin1String SingleOrMulti = key("single_or_multi");
constexpr QLatin1String MultiFileColumn = key("multi_file_column");
constexpr QLatin1String MultiFileConfirm = key("multi_file_confirm");
constexpr QLatin1String LineEndings = key("line_endings");
constexpr QLatin1String ExcelOutput = key("excel_output");
constexpr QLatin1String ExcelUseStyleTemplate = key("excel_use_style_template");
constexpr QLatin1String ExcelStyleTemplatePath = key("excel_style_template_path");
constexpr QLatin1String ExcelManualColFormats = key("excel_manual_col_formats");
constexpr QLatin1String JsonTypes = key("json_types");
constexpr QLatin1String JsonManualColTypes = key("json_manual_col_types");
constexpr QLatin1String Bom = key("bom");
constexpr QLatin1String XmlAboveRoot = key("xml_above_root");
constexpr QLatin1String XmlRoot = key("xml_root");
constexpr QLatin1String XmlBelowRoot = key("xml_below_root");
constexpr QLatin1String XmlRow = key("xml_row");
constexpr QLatin1String HtmlEncode = key("html_encode");
constexpr QLatin1String EnableOutput = key("enable_output");
constexpr QLatin1String OverwriteSheet = key("overwrite_sheet");
constexpr QLatin1String WriteHeader = key("write_header");
constexpr QLatin1String WriteHeaderFirstAppendOnly = key("write_header_first_append_only");
constexpr QLatin1String RemoveEmpty = key("remove_empty");
constexpr QLatin1String FileComment = key("file_comment");

// Chart records.
constexpr QLatin1String ChartType = key("chart_type");
constexpr QLatin1String ChartXColumn = key("chart_x_column");
constexpr QLatin1String ChartXAs = key("chart_x_as");
constexpr QLatin1String ChartYColumns = key("chart_y_columns");
constexpr QLatin1String ChartLayout = key("chart_layout");
constexpr QLatin1String ChartFacetsAcross = key("chart_facets_across");
constexpr QLatin1String WriteFile = key("write_file");
constexpr QLatin1String ChartImageType = key("chart_image_type");
constexpr QLatin1String ChartImageWidth = key("chart_image_width");
constexpr QLatin1String ChartImageHeight = key("chart_image_height");
constexpr QLatin1String ChartPdfSize = key("chart_pdf_size");
constexpr QLatin1String ChartPdfOrientation = key("chart_pdf_orientation");
constexpr QLatin1String ChartShowXAxis = key("chart_show_x_axis");
constexpr QLatin1String ChartShowXAxisGrid = key("chart_show_x_axis_grid");
constexpr QLatin1String ChartXAxisTitleOption = key("chart_x_axis_title_option");
constexpr QLatin1String ChartXAxisCustomTitle = key("chart_x_axis_custom_title");
constexpr QLatin1String ChartXAxisScale = key("chart_x_axis_scale");
constexpr QLatin1String ChartXAxisMinRangeOption = key("chart_x_axis_min_range_option");
constexpr QLatin1String ChartXAxisMinRangeCustomValue = key("chart_x_axis_min_range_custom_value");
constexpr QLatin1String ChartXAxisNiceValues = key("chart_x_axis_nice_values");
constexpr QLatin1String ChartXAxisMaxRangeOption = key("chart_x_axis_max_range_option");
constexpr QLatin1String ChartXAxisMaxRangeCustomValue = key("chart_x_axis_max_range_custom_value");
constexpr QLatin1String ChartXAxisShowLabels = key("chart_x_axis_show_labels");
constexpr QLatin1String ChartXAxisLabelAngle = key("chart_x_axis_label_angle");
constexpr QLatin1String ChartXAxisLabelFormat = key("chart_x_axis_label_format");
constexpr QLatin1String ChartXAxisLabelPrecision = key("chart_x_axis_label_precision");
constexpr QLatin1String ChartXAxisLabelDateFormat = key("chart_x_axis_label_date_format");
constexpr QLatin1String ChartShowYAxis = key("chart_show_y_axis");
constexpr QLatin1String ChartShowYAxisGrid = key("chart_show_y_axis_grid");
constexpr QLatin1String ChartYAxisTitleOption = key("chart_y_axis_title_option");
constexpr QLatin1String ChartYAxisCustomTitle = key("chart_y_axis_custom_title");
constexpr QLatin1String ChartYAxisScale = key("chart_y_axis_scale");
constexpr QLatin1String ChartYAxisMinRangeOption = key("chart_y_axis_min_range_option");
constexpr QLatin1String ChartYAxisMinRangeCustomValue = key("chart_y_axis_min_range_custom_value");
constexpr QLatin1String ChartYAxisMaxRangeOption = key("chart_y_axis_max_range_option");
constexpr QLatin1String ChartYAxisMaxRangeCustomValue = key("chart_y_axis_max_range_custom_value");
constexpr QLatin1String ChartYAxisSameRangeAllFacets = key("chart_y_axis_same_range_all_facets");
constexpr QLatin1String ChartYAxisNiceValues = key("chart_y_axis_nice_values");
constexpr QLatin1String ChartYAxisShowLabels = key("chart_y_axis_show_labels");
constexpr QLatin1String ChartYAxisLabelAngle = key("chart_y_axis_label_angle");
constexpr QLatin1String ChartYAxisLabelFormat = key("chart_y_axis_label_format");
constexpr QLatin1String ChartYAxisLabelPrecision = key("chart_y_axis_label_precision");
constexpr QLatin1String ChartTheme = key("chart_theme");
constexpr QLatin1String ChartTitleOption = key("chart_title_option");
constexpr QLatin1String ChartCustomTitle = key("chart_custom_title");
constexpr QLatin1String ChartLegendPosition = key("chart_legend_position");
constexpr QLatin1String ChartLineThickness = key("chart_line_thickness");
constexpr QLatin1String ChartOpacity = key("chart_opacity");
constexpr QLatin1String ChartShowLineDataPoints = key("chart_show_Line_data_points");
constexpr QLatin1String ChartPointSizeOption = key("chart_point_size_option");
constexpr QLatin1String ChartCustomPointsSize = key("chart_custom_points_size");
constexpr QLatin1String ChartPdfResolution = key("chart_pdf_resolution");

// Note records.
constexpr QLatin1String Color = key("color");
constexpr QLatin1String Arrow = key("arrow");

// Connection records.
constexpr QLatin1String StartId = key("start_id");
constexpr QLatin1String EndId = key("end_id");

// Batch records ("batch_value": Row, Alias, Value; "batch_logging": the rest and Path).
constexpr QLatin1String Row = key("row");
constexpr QLatin1String Verbosity = key("verbosity");
// Older files (version 83 and below) only.
constexpr QLatin1String Verbose = key("verbose");
constexpr QLatin1String Enabled = key("enabled");
constexpr QLatin1String Mode = key("mode");

} // namespace DocumentKeys
