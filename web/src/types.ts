// The shapes of the JSON that `ddhost web` answers with (web/API.md).

export type Connection = 'online' | 'offline' | 'lost';

export interface Identity {
  module: {
    device_name: string;
    manufacturer: string;
    version: string;
    languages: string[];
  };
  device: {
    manufacturer: string;
    manufacturer_id: number;
    device_type: string;
    device_type_id: number;
    device_id: number;
    tag: string;
    universal_revision: number;
  } | null;
  connection: Connection;
  dataset: string | null;
}

export interface EnumEntry { value: number; text: string }

export type TypeKind = 'float' | 'integer' | 'enumeration' | 'bit_enumeration' | 'string' | 'date';

export interface VariableType {
  kind: TypeKind;
  min: number | null;
  max: number | null;
  length: number | null;
  entries: EnumEntry[];
}

export type Raw = number | string | boolean | null;

export interface VariableNode {
  kind: 'variable';
  name: string;
  text: string;
  help: string;
  value: Raw;
  display: string;
  unit: string | null;
  read_only: boolean;
  valid: boolean;
  type: VariableType;
}

export interface MethodNode { kind: 'method'; name: string; text: string; valid: boolean }

export interface MenuNode { kind: 'menu'; name: string; text: string; entries: TreeNode[] }

export type TreeNode = MenuNode | VariableNode | MethodNode;

/** old_display/new_display: the values as the technician reads them (enumeration texts, formats); optional. */
export interface Change {
  name: string; label: string; old: Raw; new: Raw; unit: string | null;
  old_display?: string; new_display?: string;
}

export interface EditResult { changes: Change[]; messages: string[] }

export interface MethodResult { ok: boolean; messages: string[]; changes: Change[] }

export interface Difference {
  name: string; label: string; device: Raw; dataset: Raw; unit: string | null;
  device_display?: string; dataset_display?: string;
}

export interface DownloadResult { written: string[]; changes: Change[] }

export interface Point { x: number; y: number }

export interface AuditRecord {
  time: string; device_id: number | string; tag: string; parameter: string; label: string;
  old: Raw; new: Raw; job: string; user: string;
}

export interface SampleValue { value: Raw; display: string; unit: string | null; label: string }

export interface Sample { time: string; values: Record<string, SampleValue>; status: string[] }

export interface Progress { job: string; item: string; done: number; total: number }

/** A progress event as the page keeps it: with the time it arrived, so a view shows only its own job's. */
export type JobProgress = Progress & { at: number };

/** A dataset document as `POST /api/upload` gives it; the page only passes it on. */
export type Dataset = Record<string, unknown>;
